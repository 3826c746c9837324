#pragma once

// The byte layout of the multipart bodies the uploads write to a file before
// sending it: "--" B CRLF, each field's part, the file part's headers, the
// file's bytes and CRLF "--" B "--" CRLF. The writers here check every
// write, so a full disk or a lost source is a failure, not a short body.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/OutputStream.h"

/// One form field of a body, in the order the caller gives.
struct VLMultipartField {
    std::string key;
    std::string value;
};

/// The copy buffer of a file part: the source is never held whole.
inline constexpr std::size_t kVLMultipartCopyChunk = 262144;
inline constexpr char kVLMultipartBoundaryPrefix[] = "0xKhTmLbOuNdArY-";

/// The prefix and a fresh upper-case UUID: 52 characters, new for every body.
std::string VLMultipartStringBoundary();
/// "multipart/form-data; charset=utf-8; boundary=" B.
std::string VLMultipartContentType(std::string_view boundary);

/// A file name as it goes between the quotes of a Content-Disposition line:
/// `"`, CR, LF and "%" percent-encoded, everything else byte for byte.
std::string VLMultipartHeaderFileName(std::string_view name);
/// Field names and values may not break the part's header lines.
bool VLMultipartFieldIsWritable(const VLMultipartField& field);

/// The text before the file's bytes: the opening delimiter, the fields with
/// their separators and the file part's header lines. None when a field
/// holds CR or LF in its name, or CR/LF in a value would end the part early.
/// A file name already percent-escaped for a URL is written as it stands.
std::optional<std::string> VLMultipartPreamble(const std::vector<VLMultipartField>& fields, std::string_view boundary,
                                               std::string_view fileName, bool fileNameEscaped = false);
/// CRLF "--" B "--" CRLF.
std::string VLMultipartEpilogue(std::string_view boundary);

/// Writes all of `bytes` to the stream; false (with the stream's error) when it cannot.
bool VLMultipartAppend(pf::OutputStream& stream, std::string_view bytes, pf::ErrorPtr* error);

/// What a streamed copy of a file part ended with.
enum class VLMultipartCopyOutcome { copied, cancelled, readFailed, writeFailed };

/// Copies up to `length` bytes of the source in 256 KiB pieces: between two
/// files by the kernel (the bytes never pass through the process), else, or
/// when the kernel cannot copy between these two, through one buffer.
/// `cancelled` is asked after each piece is read; `progress` gets the running
/// total and `length` after each piece is written. A source that ends before
/// `length` is a read failure: the body would claim bytes it does not hold.
VLMultipartCopyOutcome VLMultipartCopyStream(pf::OutputStream& out, pf::InputStream& in, std::uint64_t length,
                                             const std::function<bool()>& cancelled,
                                             const std::function<void(std::uint64_t, std::uint64_t)>& progress,
                                             pf::ErrorPtr* error);

/// A whole body read as it is sent, with no body file: `preamble`, then
/// exactly `length` bytes of the file at `path` read in place, then
/// `epilogue`. A file that cannot be read, or that ends before `length`
/// (it shrank or went meanwhile), is a read error (-1, streamError set), so
/// the body never falls short of what its Content-Length announced.
pf::InputStreamPtr VLMultipartBodyStream(std::string preamble, std::string path, std::uint64_t length,
                                         std::string epilogue);

/// The kernel's file-to-file copy at both files' positions: the count copied
/// (maybe fewer than asked), 0 at the source's end, -1 with errno set.
using VLMultipartFileCopier = long (*)(int in, int out, std::size_t length);
/// Tests put in a copier that copies short, is interrupted or refuses; none
/// puts back copy_file_range.
void VLMultipartSetFileCopier(VLMultipartFileCopier copier);
