// The head of an HTTP reply as the components' small HTTP clients read it.
#pragma once

// Reads "HTTP/x.y code" at the start of a reply. For code 200 the header
// block must be complete: the body starts after the first "\r\n\r\n", or
// after the first "\n\n" when that comes earlier or there is no "\r\n\r\n";
// its Content-Length (or Content-length) header sets *contentLength and
// *hasLength. → 0 when read, 1 when the text does not yet hold a status line
// (or, for 200, a complete header block). Every output may be missing.
int HTTP_ParseHead(const char* text, int length, int* code, int* contentLength, int* bodyStart,
                   int* bodyLength, int* hasLength);
