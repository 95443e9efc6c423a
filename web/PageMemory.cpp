// Memory the page's scripts borrow to hand a string to the game: the JS side writes UTF-8 into a
// block from tvo_web_alloc, calls the game and gives the block back with tvo_web_free.
#include <emscripten.h>

#include <cstdlib>

extern "C" {
EMSCRIPTEN_KEEPALIVE void* tvo_web_alloc(int bytes) { return std::malloc(bytes > 0 ? size_t(bytes) : 1); }
EMSCRIPTEN_KEEPALIVE void tvo_web_free(void* block) { std::free(block); }
}
