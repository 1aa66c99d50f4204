#pragma once

#include <vector>

#include <QImage>
#include <QRect>

// Makes a region of a picture into a smaller picture as a decoder hands over its rows, top to
// bottom, holding memory that follows the result's size, whatever the size of the picture. A
// region of no more than four times the result's pixels is kept whole and scaled smoothly by
// Qt at the end, as Qt's readers scale. A larger one is averaged down row by row, holding the
// result and the sums of two rows of it: each result pixel is the average of the pixels it
// covers, each weighed by how much of it the result pixel covers, and see-through ones by
// their alpha as well; past four pixels a side, only four samples a side are taken, which
// shows the same at a fraction of the cost. Rows that no row reached take the one below them,
// and those below the last one reached stay grey.
class RowReduction final
{
public:
    // rows: the format of the rows handed over, which the result takes: Format_RGB32,
    // Format_Grayscale8, or Format_RGBA8888, whose result is premultiplied.
    RowReduction(const QRect &region, QSize size, QImage::Format rows);

    // What a reduction to the size holds.
    static qint64 Bytes(QSize size);

    bool IsNull() const { return (myWhole ? myRegionPicture : myResult).isNull(); }
    // Row y of the picture, from its left edge; rows come top to bottom, and may leave gaps.
    void AddRow(int y, const uchar *row);
    // The result; null when no row was added.
    QImage Finish();

    // A part of one pixel of the picture that goes into one pixel of the result.
    struct Tap
    {
        int source;
        int target;
        quint32 weight; // the part of the result pixel's weight, out of 65536
    };

private:
    // The channels that are averaged: grey, or three colours beside alpha or filler.
    int colours() const { return myChannels == 1 ? 1 : 3; }
    // The sums of a pixel: its colours, and its alpha of a see-through picture.
    int stride() const { return myWeighed ? colours() + 1 : colours(); }
    void copyRow(int y, const uchar *row);
    void finishRow();
    QImage scaledWhole();

    QRect myRegion;
    QImage myResult; // averaged down
    QImage myRegionPicture; // kept whole, in the format of the rows
    int myChannels;
    bool myWeighed; // by alpha, into a premultiplied result
    bool myWhole; // the region is kept whole
    std::vector<Tap> myColumns; // by source column, and so by result column as well
    std::vector<size_t> myColumnStarts; // the first tap of each result column, and the end
    std::vector<Tap> myRows; // by source row
    size_t myNextRow = 0; // the first tap of a row not yet added
    // Of the row being added, for each result column.
    std::vector<quint32> myRowSums;
    int myTarget = 0; // the result row that the sums are for
    std::vector<quint64> mySums[2]; // of the target row and of the one after it
    quint64 myRowWeights[2] = {};
    int myRowsDone = 0; // result rows written
};
