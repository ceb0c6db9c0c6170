#include "RecordingCanvas.h"

#include "Codec.h"

#include <cstdio>

namespace paydesk::report {

void RecordingCanvas::render(const Primitive& primitive) {
    primitives_.push_back(primitive);
    offsetsX_.push_back(state().layoutOffsetX);
    offsetsY_.push_back(state().layoutOffsetY);
}

std::vector<Primitive> RecordingCanvas::ofKind(Primitive::Kind kind) const {
    std::vector<Primitive> out;
    for (const Primitive& p : primitives_)
        if (p.kind == kind)
            out.push_back(p);
    return out;
}

std::string RecordingCanvas::listing() const {
    std::string out;
    char buf[160];
    for (std::size_t i = 0; i < primitives_.size(); ++i) {
        const Primitive& p = primitives_[i];
        const double dx = offsetsX_[i], dy = offsetsY_[i];
        switch (p.kind) {
        case Primitive::Kind::Glyph:
            continue;
        case Primitive::Kind::Text:
            std::snprintf(buf, sizeof buf, "text %.2f %.2f %.2f%s%s \"", p.y1 + dy, p.x1 + dx,
                          p.charHeight * 2.8, p.face == Face::Gothic ? " gothic" : " mincho",
                          p.narrow ? " narrow" : "");
            out += buf;
            out += fromCp932(p.text);
            out += "\"\n";
            continue;
        case Primitive::Kind::Line:
            std::snprintf(buf, sizeof buf, "line %.2f %.2f %.2f %.2f pen %d\n", p.x1 + dx, p.y1 + dy, p.x2 + dx,
                          p.y2 + dy, p.penWidth);
            break;
        case Primitive::Kind::Rect:
            std::snprintf(buf, sizeof buf, "rect %.2f %.2f %.2f %.2f pen %d\n", p.x1 + dx, p.y1 + dy, p.x2 + dx,
                          p.y2 + dy, p.penWidth);
            break;
        case Primitive::Kind::Fill:
            std::snprintf(buf, sizeof buf, "fill %.2f %.2f %.2f %.2f\n", p.x1 + dx, p.y1 + dy, p.x2 + dx,
                          p.y2 + dy);
            break;
        }
        out += buf;
    }
    return out;
}

} // namespace paydesk::report
