#!/usr/bin/env python3
"""Lists every image name the application's code can ask for, and checks
that the image table draws each one.

    image_names.py [--table FILE] [--list] SOURCE_DIR...

Names come from the code: string literals handed to imageNamed, the values
of constants and tables whose names say they hold images, and the literals
of functions whose names say they answer an image or its name. Names the
code builds from parts (a prefix and a key) are listed in the table's
"pattern" lines, whose parts must appear in the code. With --table, every
name must be one the table draws; the missing ones are printed and the exit
status is 1."""

import argparse
import os
import re
import shlex
import sys

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
# What an image name looks like: no spaces, no path, no format.
NAME = re.compile(r'[A-Za-z0-9_][A-Za-z0-9_\-@. ]{0,78}[A-Za-z0-9_\-]')
IMAGE_WORD = r'(?:Image|Icon|Thumbnail|Artwork|Badge|Overlay|Dot|Placeholder|Glyph|Arrow|Logo)'
# A constant or table of image names: "constexpr char kFooImage[] = ...".
CONSTANT = re.compile(r'\b(?:k|g)\w*' + IMAGE_WORD + r's?\w*\s*(?:\[[^\]]*\])*\s*(?:=|\{)')
# A function answering an image or its name: "... fooImageName(...) {".
FUNCTION = re.compile(r'\b(\w*' + IMAGE_WORD + r'\w*)\s*\([^;{}]*\)\s*(?:const\s*)?(?:->\s*[\w:<>]+\s*)?\{')
# A call handing a name to what finds the image: imageNamed, a cache's
# imageWithFilename, a file's own helper.
IMAGE_CALL = re.compile(r'\b(?:\w*[Ii]mage\w*|named)\s*\(')
# The prefixes the application's image names keep to, wherever they stand.
IMAGE_PREFIX = re.compile(r'^(?:ico|icon|img|default|unsupported|media|timeline|cast|arrow|dots|button|settings|cell)[-_]'
                          r'|^_(?:action|icon|content|control|checkbox)_')
NOT_NAMES = re.compile(r'^(?:com\.|public\.|kVL|IMX|AV[A-Z])|\.(?:plist|strings|html|psp|jpg|gif)$')


# A literal, a character, or a comment: the first two stay, comments go
# (a "//" inside a literal is kept), line breaks of block comments with them.
TOKENS = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*.*?\*/', re.S)


def code_without_comments(text):
    def keep(m):
        t = m.group(0)
        if t.startswith('//'):
            return ''
        if t.startswith('/*'):
            return '\n' * t.count('\n')
        return t
    return TOKENS.sub(keep, text)


def past_literal(text, i):
    """The index past the literal starting at i (or past its quote)."""
    m = LITERAL.match(text, i)
    return m.end() if m else i + 1


def balanced_end(text, start, open_char, close_char):
    """The index just past the bracket that closes the one at start."""
    depth = 0
    i = start
    while i < len(text):
        c = text[i]
        if c == '"':
            i = past_literal(text, i)
            continue
        if c == open_char:
            depth += 1
        elif c == close_char:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return len(text)


def statement_end(text, start):
    """The index past the ";" that ends the declaration starting at start."""
    i = start
    while i < len(text):
        c = text[i]
        if c == '"':
            i = past_literal(text, i)
            continue
        if c == '{':
            i = balanced_end(text, i, '{', '}')
            continue
        if c == ';':
            return i + 1
        i += 1
    return len(text)


def literals(text):
    # Adjacent literals ("a" "b") are one string, as the compiler joins them.
    pieces = []
    last_end = None
    for m in LITERAL.finditer(text):
        value = m.group(1)
        if last_end is not None and text[last_end:m.start()].strip() == '' and pieces:
            pieces[-1] += value
        else:
            pieces.append(value)
        last_end = m.end()
    return pieces


def names_in(text):
    found = []
    # A constant's name may hold spaces ("Brand logo"); elsewhere a spaced literal is a text.
    spaced = []
    for m in CONSTANT.finditer(text):
        spaced += [n for n in literals(text[m.start():statement_end(text, m.start())])
                   if ' ' in n and len(n.split()) <= 2 and NAME.fullmatch(n)]
    found += [n for n in literals(text) if IMAGE_PREFIX.match(n)]
    for m in IMAGE_CALL.finditer(text):
        found += literals(text[m.end() - 1:balanced_end(text, m.end() - 1, '(', ')')])
    for m in CONSTANT.finditer(text):
        found += literals(text[m.start():statement_end(text, m.start())])
    for m in FUNCTION.finditer(text):
        brace = m.end() - 1
        found += literals(text[brace:balanced_end(text, brace, '{', '}')])
    return [n for n in found if NAME.fullmatch(n) and not NOT_NAMES.search(n) and ' ' not in n] + spaced


def code_names(roots):
    names = {}
    for root in roots:
        for folder, _, files in os.walk(root):
            for f in sorted(files):
                if not f.endswith(('.cpp', '.h')):
                    continue
                path = os.path.join(folder, f)
                with open(path, encoding='utf-8', errors='replace') as source:
                    text = code_without_comments(source.read())
                for n in names_in(text):
                    n = n[:-4] if n.endswith('.png') else n
                    names.setdefault(n, path)
    return names


GROUP = re.compile(r'\{([^{}]*)\}')


def group_items(body):
    """The items of a brace group: "a,b", "1..4" or "0..900..100"."""
    m = re.fullmatch(r'(-?\d+)\.\.(-?\d+)(?:\.\.(\d+))?', body)
    if m:
        first, last, step = int(m.group(1)), int(m.group(2)), int(m.group(3) or 1)
        return [str(v) for v in range(first, last + 1, step)]
    return body.split(',')


def expand(pattern, values=()):
    """Every (name, values) a pattern makes; a value holding one of the
    name's groups takes the item that name took."""
    m = GROUP.search(pattern)
    if not m:
        return [(pattern, list(values))]
    out = []
    for item in group_items(m.group(1)):
        name = pattern[:m.start()] + item + pattern[m.end():]
        vals = [v.replace(m.group(0), item, 1) for v in values]
        out += expand(name, vals)
    return out


class Table:
    def __init__(self, path):
        self.drawn = {}  # name -> (size, [key=value])
        self.built = {}  # part -> [names]
        self.not_images = set()
        self.errors = []
        with open(path, encoding='utf-8') as f:
            for number, line in enumerate(f, 1):
                line = line.strip()
                if not line or line.startswith('#'):
                    continue
                words = shlex.split(line)
                where = f'{path}:{number}'
                if words[0] == 'built':
                    if len(words) < 3:
                        self.errors.append(f'{where}: "built" needs a part and names')
                        continue
                    self.built.setdefault(words[1], [])
                    for pattern in words[2:]:
                        self.built[words[1]] += [n for n, _ in expand(pattern)]
                elif words[0] == 'not-image':
                    self.not_images.update(words[1:])
                elif len(words) < 3 or not re.fullmatch(r'\d+(?:x\d+)?', words[1]):
                    self.errors.append(f'{where}: expected NAME SIZE KEY=VALUE...')
                else:
                    for name, values in expand(words[0], words[2:]):
                        if name in self.drawn:
                            self.errors.append(f'{where}: {name} is drawn twice')
                        self.drawn[name] = (words[1], values)


def missing_names(table, names):
    """The names the code asks for that the table does not draw, each with
    where it was found."""
    missing = []
    for name, where in sorted(names.items()):
        if name in table.not_images:
            continue
        if name in table.built:
            missing += [(n, where) for n in table.built[name] if n not in table.drawn]
        elif name not in table.drawn:
            missing.append((name, where))
    return missing


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--table', help='check that this image table draws every name')
    parser.add_argument('--list', action='store_true', help='print the names the code asks for')
    parser.add_argument('--drawing', help='write the table\'s images, one a line, for the drawer')
    parser.add_argument('--stamp', help='touch this file when the check passes')
    parser.add_argument('roots', nargs='*')
    args = parser.parse_args()
    names = code_names(args.roots)
    if args.list:
        for n in sorted(names):
            print(n + '\t' + names[n])
    if not args.table:
        return 0
    table = Table(args.table)
    for e in table.errors:
        print(e, file=sys.stderr)
    if table.errors:
        return 1
    if args.drawing:
        with open(args.drawing + '.new', 'w', encoding='utf-8') as out:
            for name, (size, values) in sorted(table.drawn.items()):
                out.write('\t'.join([name, size] + values) + '\n')
        os.replace(args.drawing + '.new', args.drawing)
    if args.roots:
        missing = missing_names(table, names)
        if missing:
            print(f'{len(missing)} image names the code asks for have no image in {args.table}:', file=sys.stderr)
            for name, where in missing:
                print(f'  {name}  ({where})', file=sys.stderr)
            return 1
    if args.stamp:
        with open(args.stamp, 'w', encoding='utf-8') as out:
            out.write(f'{len(names)} names checked\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
