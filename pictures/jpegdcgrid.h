#pragma once

#include <vector>

#include <QImage>
#include <QList>
#include <QSize>

// The DC values of a JPEG's blocks summed, for each colour component, on a grid no finer than
// the preview: each block adds to the cell that its place in the picture falls in, so that the
// memory follows the preview's size and not the size the file claims. A block's DC value times
// its quantisation step is eight times its average sample less the level shift (T.81 A.3.3),
// so a block never added counts as mid grey.
class JpegDcGrid final
{
public:
    enum class Colour { Grey, YCbCr, Rgb };

    // samples: each component's samples across and down; precision: bits per sample.
    JpegDcGrid(QSize preview, const QList<QSize> &samples, int precision);
    Q_DISABLE_COPY_MOVE(JpegDcGrid)

    void Add(int component, int blockX, int blockY, qint64 scaledDc)
    {
        Plane &plane = myPlanes[component];
        plane.sums[std::size_t(plane.rows[blockY]) * plane.size.width() + plane.columns[blockX]]
            += scaledDc;
    }

    // The preview: each component's cells as levels of eight bits, spread over the preview's
    // pixels and converted to colour.
    QImage Image(Colour colour) const;

private:
    struct Plane
    {
        QSize size; // cells across and down
        std::vector<int> columns; // the cell column of each block column
        std::vector<int> rows; // the cell row of each block row
        std::vector<qint64> sums;
    };

    std::vector<float> levels(const Plane &plane) const;

    QSize myPreview;
    int myPrecision;
    std::vector<Plane> myPlanes;
};
