// The proof's binary form and its wire text.
//
// Binary, all integers LEB128 varints (signed ones zigzagged):
//   "TVP" version(1 byte)
//   rules kind player(len, bytes) gameId(len, bytes) round car troubleMaker troubleMakerRound
//   drawCount draws...  grid(1 byte)  eventCount events...
// Coordinates lie on a grid of 1/2^grid points, the coarsest one every touch fits (a screen gives
// half points, a bot 1/64 points); a value off the finest grid (1/64) is kept raw.
// Each event opens with one byte, bits 0-2 its type:
//   0-6 (EventType): bit 3 "same finger as the last touch", bits 4-7 a code: 0-11 the frames since
//       the last event, 12 "in the same handler call as the last event", 13 a varint of the frames
//       follows, 14 a flags byte (1: has a previous location, 2: same call) and a varint of the
//       frames follow. A touch then carries its finger (unless the same), then per axis its
//       coordinate and, when flagged, the previous one.
//   7: a short move: the last touch's finger, one frame on, bits 3-7 the x residual, and one more
//       byte the y residual (zigzagged) - the common drag in two bytes.
// A coordinate is coded against a prediction: a moving finger goes on as it last moved, a lifted
// one where it was, a new one at the last point of any finger; an even varint is the zigzagged
// residual shifted left once, 1 the float's four raw bytes, 3 the value the axis had last (for
// points off the grid), so every float comes back bit for bit. Floats that are not finite are refused.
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
