// HTML output of the debug pages, written through a text stream:
//
//   text << HTML::StartHtml << HTML::StartBody << HTML::Anchor{"log", "/log.html", nullptr}
//        << HTML::EndBody << HTML::EndHtml;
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

  // The HTML 4.01 document type declaration and a line feed.
  static const char HtmlVersion[];

  // Manipulators: each writes its fixed tag text and returns the stream.
  static ZTextStream& StartHtml(ZTextStream& stream);
  static ZTextStream& EndHtml(ZTextStream& stream);
  static ZTextStream& StartHead(ZTextStream& stream);
  static ZTextStream& EndHead(ZTextStream& stream);
  static ZTextStream& StartBody(ZTextStream& stream);
  static ZTextStream& EndBody(ZTextStream& stream);
  static ZTextStream& StartCode(ZTextStream& stream);
  static ZTextStream& EndCode(ZTextStream& stream);
  static ZTextStream& StartPreformatted(ZTextStream& stream);
  static ZTextStream& EndPreformatted(ZTextStream& stream);
  static ZTextStream& StartUList(ZTextStream& stream);
  static ZTextStream& EndUList(ZTextStream& stream);
  static ZTextStream& StartOList(ZTextStream& stream);
  static ZTextStream& EndOList(ZTextStream& stream);
  static ZTextStream& ListItem(ZTextStream& stream);
  static ZTextStream& HorizLine(ZTextStream& stream);
};

ZKERN_API ZTextStream& operator<<(ZTextStream& stream, const HTML::Anchor& anchor);
