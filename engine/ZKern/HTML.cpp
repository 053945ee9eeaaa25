#include "HTML.h"

#include "ZTextStream.h"

const char HTML::HtmlVersion[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
    "\"http://www.w3.org/TR/html4/strict.dtd\">\n";

// The block tags open on a line of their own and close after a line break,
// so that the text between them starts and ends on lines of its own; list
// ends, list items and rules write only the tag.
#define ZUV_HTML_MANIPULATOR(Name, text) \
  ZTextStream& HTML::Name(ZTextStream& stream) { return stream << text; }

ZUV_HTML_MANIPULATOR(StartHtml, "<HTML>\n")
ZUV_HTML_MANIPULATOR(EndHtml, "\n</HTML>\n")
ZUV_HTML_MANIPULATOR(StartHead, "<HEAD>\n")
ZUV_HTML_MANIPULATOR(EndHead, "\n</HEAD>\n")
ZUV_HTML_MANIPULATOR(StartBody, "<BODY>\n")
ZUV_HTML_MANIPULATOR(EndBody, "\n</BODY>\n")
ZUV_HTML_MANIPULATOR(StartCode, "<CODE>\n")
ZUV_HTML_MANIPULATOR(EndCode, "\n</CODE>\n")
ZUV_HTML_MANIPULATOR(StartPreformatted, "<PRE>\n")
ZUV_HTML_MANIPULATOR(EndPreformatted, "\n</PRE>\n")
ZUV_HTML_MANIPULATOR(StartUList, "<UL>\n")
ZUV_HTML_MANIPULATOR(EndUList, "</UL>\n")
ZUV_HTML_MANIPULATOR(StartOList, "<OL>\n")
ZUV_HTML_MANIPULATOR(EndOList, "</OL>\n")
ZUV_HTML_MANIPULATOR(ListItem, "<LI>")
ZUV_HTML_MANIPULATOR(HorizLine, "<HR>")

#undef ZUV_HTML_MANIPULATOR

ZTextStream& operator<<(ZTextStream& stream, const HTML::Anchor& anchor) {
  stream << "<A href=\"" << anchor.target;
  if (anchor.title) stream << "\" title=\"" << anchor.title;
  return stream << "\">" << anchor.text << "</A>";
}
