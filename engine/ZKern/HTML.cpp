#include "HTML.h"

#include "ZTextStream.h"

ZTextStream& operator<<(ZTextStream& stream, const HTML::Anchor& anchor) {
  stream << "<A href=\"" << anchor.target;
  if (anchor.title) stream << "\" title=\"" << anchor.title;
  return stream << "\">" << anchor.text << "</A>";
}
