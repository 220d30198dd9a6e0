// The program's fixed limits in one place: buffer sizes, list lengths and nesting
// depths. Reaching one is a clean error, never a silently shortened result.
#pragma once

// Wildcard matcher: alternatives nested inside alternatives, each level a new pattern.
constexpr int QZ_MATCHDEPTH = 1000;

// Descriptors one wait watches without allocating (the self-pipe included).
constexpr int QZ_POLLFDS = 16;

// Bytes read at once from a standard input that is not a terminal.
constexpr int QZ_CONBUF = 4096;
