#pragma once

// A request body streamed from disk, as the stretches of files it is made of:
// the body file with what was appended as data, and the appended files read
// in place (never copied), each for the size it had when it was appended.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/InputStream.h"

namespace rqe::detail {

/// `length` bytes of the file at `path`, from `offset`.
struct BodyPiece {
    std::string path;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;

    bool operator==(const BodyPiece&) const = default;
};

using BodyPieces = std::vector<BodyPiece>;

/// A file appended to a body file: read in place at `at` bytes of the body
/// file, for the `length` it had when appended.
struct BodyFileInsert {
    std::uint64_t at = 0;
    std::string path;
    std::uint64_t length = 0;
};

/// The body file (of `bodyFileLength` bytes) with the files read in at their places.
BodyPieces bodyPiecesOf(const std::string& bodyFile, std::uint64_t bodyFileLength,
                        const std::vector<BodyFileInsert>& inserts);

std::uint64_t totalLength(const BodyPieces& pieces);

/// The pieces one after another, each read for its length alone. A piece
/// whose file is gone or has become shorter fails the read (code 8) instead
/// of ending the body early. Reads fill the buffer across pieces, so only the
/// last read of the body is short. Each new stream starts from the first byte.
pf::InputStreamPtr inputStreamWithBodyPieces(std::shared_ptr<const BodyPieces> pieces);

/// Code 8 for the first piece whose file cannot give its stretch now; none when all can.
pf::ErrorPtr checkBodyPieces(const BodyPieces& pieces);

}  // namespace rqe::detail
