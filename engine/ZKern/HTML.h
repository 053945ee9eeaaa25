// HTML output of the debug pages, written through a text stream.
#pragma once

#include "ZKernApi.h"

class ZTextStream;

class ZKERN_API HTML {
 public:
  // A link: <A href="target" title="title">text</A> (no title attribute
  // when the title is null).
  struct Anchor {
    const char* text;
    const char* target;
    const char* title;
  };
};

ZKERN_API ZTextStream& operator<<(ZTextStream& stream, const HTML::Anchor& anchor);
