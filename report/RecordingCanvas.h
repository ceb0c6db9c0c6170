#pragma once

#include "PageCanvas.h"

#include <string>
#include <vector>

// A canvas that keeps what was drawn, for tests: every primitive with its
// millimetre arguments, its device mapping and its text.
namespace paydesk::report {

class RecordingCanvas : public PageCanvas {
public:
    const std::vector<Primitive>& primitives() const { return primitives_; }
    std::vector<Primitive> ofKind(Primitive::Kind kind) const;
    // The layout offset primitive i was drawn with, mm.
    double layoutOffsetX(std::size_t i) const { return offsetsX_.at(i); }
    double layoutOffsetY(std::size_t i) const { return offsetsY_.at(i); }
    void clear() {
        primitives_.clear();
        offsetsX_.clear();
        offsetsY_.clear();
    }

    // One line per string, line, outline and fill (glyphs left out), in
    // drawing order, positions in mm after the layout offset, texts in UTF-8:
    //   text  y x  size  "text"
    //   line  x1 y1 x2 y2  pen
    // A stable form for golden listings.
    std::string listing() const;

protected:
    void render(const Primitive& primitive) override;

private:
    std::vector<Primitive> primitives_;
    std::vector<double> offsetsX_, offsetsY_; // the layout offset each primitive was drawn with
};

} // namespace paydesk::report
