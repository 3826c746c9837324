#pragma once

// Beast's HTTP parser. Its code trips GCC's uninitialised-value analysis in
// sanitizer builds (a boost::optional returned empty): the warning is
// silenced for its header alone, so every user takes the parser from here.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/beast/http/basic_parser.hpp>
#pragma GCC diagnostic pop

#include <boost/beast/http/parser.hpp>
