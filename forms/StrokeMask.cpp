/*
 * Rasterises pen strokes into a one-bit bitmap. StrokeMask scales each pair of neighbouring points
 * to pixels and has MaskBits set the bits near the segment between them; overlapping segments
 * merge, since bits are only ever set. The finished rows are then copied into a bitmap, which the
 * caller owns and must delete.
 */
#include "forms/StrokeMask.h"

#include <vector>

#include "forms/Dpi.h"

namespace platform {

namespace {

constexpr int kEighths = 8;

struct Point {
    double x;
    double y;
};

// A cast to int rounds towards zero, so negative fractions need one less: -0.5 truncates to 0 and
// becomes -1, while -2.0 stays -2.
int Floor(double value) {
    const int truncated = static_cast<int>(value);
    return truncated > value ? truncated - 1 : truncated;
}

// Monochrome rows, each a whole number of 16-bit words, the first bit the leftmost pixel.
class MaskBits {
public:
    // CreateBitmap expects rows padded to 16 bits: a width of 17 gives (17 + 15) / 16 * 2 = 4
    // bytes a row.
    MaskBits(int width, int height)
        : width_(width), height_(height), stride_((width + 15) / 16 * 2), bits_(stride_ * height) {}

    // Every pixel whose centre lies within radius of the segment from a to b.
    void Segment(Point a, Point b, double radius) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        const int top = Floor((a.y < b.y ? a.y : b.y) - radius);
        const int bottom = Floor((a.y > b.y ? a.y : b.y) + radius) + 1;
        const int left = Floor((a.x < b.x ? a.x : b.x) - radius);
        const int right = Floor((a.x > b.x ? a.x : b.x) + radius) + 1;
        for (int y = top < 0 ? 0 : top; y <= bottom && y < height_; ++y) {
            for (int x = left < 0 ? 0 : left; x <= right && x < width_; ++x) {
                // t is the place along the segment nearest the pixel, held to 0 to 1 below so that
                // the ends come out round. A segment of no length keeps t at 0, which avoids
                // dividing by zero and draws a disc.
                double t = length2 == 0 ? 0 : ((x - a.x) * dx + (y - a.y) * dy) / length2;
                t = t < 0 ? 0 : t > 1 ? 1 : t;
                const double ex = x - (a.x + t * dx), ey = y - (a.y + t * dy);
                if (ex * ex + ey * ey <= radius * radius)
                    bits_[y * stride_ + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            }
        }
    }

    HBITMAP Bitmap() const { return CreateBitmap(width_, height_, 1, 1, bits_.data()); }

private:
    int width_;
    int height_;
    int stride_;
    std::vector<unsigned char> bits_;
};

}  // namespace

HBITMAP StrokeMask(const PenStrokes& strokes, int width, int height, int dpi) {
    MaskBits mask(width, height);
    // Points are in eighths of a design pixel, the pen radius in whole ones: at kDesignDpi a
    // coordinate of 20 becomes 2.5 pixels.
    const double scale = static_cast<double>(dpi) / (kDesignDpi * kEighths);
    const double radius = strokes.penRadius * dpi / kDesignDpi;
    for (int i = 1; i < strokes.count; ++i) {
        const StrokePoint& from = strokes.points[i - 1];
        const StrokePoint& to = strokes.points[i];
        // A negative x marks a break, so the pairs on both sides of it are passed over. A lone
        // point between two breaks draws nothing; a dot needs its point twice.
        if (from.x < 0 || to.x < 0) continue;  // between two strokes
        mask.Segment({from.x * scale, from.y * scale}, {to.x * scale, to.y * scale}, radius);
    }
    return mask.Bitmap();
}

}  // namespace platform
