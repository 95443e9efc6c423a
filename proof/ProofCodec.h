// The proof's binary form and its wire text.
//
// Binary, all integers LEB128 varints (signed ones zigzagged):
//   "TVP" version(1 byte)
//   rules kind player(len, bytes) gameId(len, bytes) round car troubleMaker troubleMakerRound
//   drawCount draws...  eventCount events...
// Each event opens with one byte: bits 0-2 the type, bit 3 "same finger as the last touch", bits
// 4-7 a code: 0-11 the frames since the last event, 12 "in the same handler call as the last
// event", 13 a varint of the frames follows, 14 a flags byte (1: has a previous location, 2: same
// call) and a varint of the frames follow. A touch then carries its finger (unless the same), x and
// y, and the previous x and y when flagged. A coordinate is coded against the last one written: an exact 1/64 point
// (every position a screen or a bot gives) as the zigzagged difference in 1/64 points shifted
// left once, anything else as the value 1 followed by the float's four bytes, so every float
// comes back bit for bit. Floats that are not finite are refused.
// The wire text is the binary in standard base64 with padding.
//
// The decoder takes any bytes: a truncated, oversized or inconsistent proof gives an error text
// and no proof, never a crash.
#pragma once

#include <cstdint>
#include <string>

#include "proof/Proof.h"

namespace tvo::proof {

constexpr uint8_t kFormatVersion = 1;
// Bounds a proof must keep; a proof past them is refused before anything is allocated for it.
constexpr size_t kMaxNameBytes = 64;
constexpr size_t kMaxDraws = 64;
constexpr size_t kMaxEvents = 200000;
constexpr uint32_t kMaxFrame = 60u * 60u * 60u * 6u;  // six hours of frames
constexpr size_t kMaxProofBytes = 4u * 1024u * 1024u;

std::string encode(const Proof& proof);
// False with `error` set when the bytes are no proof of this format.
[[nodiscard]] bool decode(const std::string& bytes, Proof& out, std::string& error);

std::string toBase64(const std::string& bytes);
[[nodiscard]] bool fromBase64(const std::string& text, std::string& bytes);

// The wire text of a proof and back.
std::string encodeText(const Proof& proof);
[[nodiscard]] bool decodeText(const std::string& text, Proof& out, std::string& error);

}  // namespace tvo::proof
