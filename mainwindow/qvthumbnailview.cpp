#include "mainwindow/qvthumbnailview.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include "mainwindow/frameupdate.h"

namespace {

const QColor background(0xE1, 0xEB, 0xFF);
const QColor badgeColour(0x99, 0x99, 0x99);
constexpr int centreY = 40;
constexpr int badgeWidth = 24;
constexpr int badgeHeight = 14;
constexpr int badgeRadius = 4;
constexpr int badgeTextPixels = 9;
constexpr int badgeTextRise = 8;
constexpr int rightStop = 80;

} // namespace

QVThumbnailView::QVThumbnailView(QWidget *parent)
    : QWidget(parent)
{
    // Moves without a button only record the position, which the next drag starts from.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    myRepaint = new FrameUpdate(this);
}

QVThumbnailView::~QVThumbnailView() = default;

void QVThumbnailView::AddPicture(const std::shared_ptr<FolderItem> &file, const QImage &thumbnail)
{
    if (!file || thumbnail.isNull())
        return;
    if (std::find(myPictureFIs->begin(), myPictureFIs->end(), file) != myPictureFIs->end())
        return;
    if (!myThumbnails.Add(thumbnail))
        return;
    myPictureFIs->push_back(file);
    if (myCountField)
        myCountField->setText(
            QString::number(myPictureFIs->size()) + QStringLiteral(" thumbnails"));
    myRepaint->Request();
}

void QVThumbnailView::AttachCountField(QLabel *field)
{
    myCountField = field;
}

void QVThumbnailView::DrawThumbnails(QPainter &g)
{
    g.fillRect(rect(), background);
    std::vector<int> shown;
    for (int i = 0; i < myThumbnails.Count(); ++i) {
        if (DrawOneThumbnail(g, i, myDeltaX))
            shown.push_back(i);
    }
    myThumbnails.KeepDecodedOnly(shown);
}

bool QVThumbnailView::DrawOneThumbnail(QPainter &g, int index, int offset)
{
    if (index < 0 || index >= myThumbnails.Count())
        return false;
    const QSize size = myThumbnails.Size(index);
    const int w = size.width();
    const int h = size.height();
    const double slotLeft = GetThumbnailX(index) - w / 2.0 + offset;
    const int left = int(slotLeft);
    if (left + w < 1 || left >= width())
        return false;
    g.drawImage(left, int(centreY - h / 2.0), myThumbnails.Picture(index));

    const int badgeTop = height() - badgeHeight;
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(badgeColour);
    g.drawRoundedRect(QRectF(left, badgeTop, badgeWidth, badgeHeight), badgeRadius, badgeRadius);

    QFont font = g.font();
    font.setPixelSize(badgeTextPixels);
    g.setFont(font);
    g.setPen(Qt::white);
    const QFontMetrics metrics(font);
    const QString number = QString::number(index + 1);
    const double textLeft = slotLeft + badgeWidth / 2.0 - metrics.horizontalAdvance(number) / 2.0;
    const double baseline = height() - badgeTextRise + metrics.height() / 2.0;
    g.drawText(int(textLeft), int(baseline), number);
    return true;
}

void QVThumbnailView::ShiftHorizontal(int dx)
{
    ShiftHorizontalTo(myDeltaX + dx);
}

void QVThumbnailView::ShiftHorizontalTo(int x)
{
    myDeltaX = x;
    if (x > LargestOffset) {
        myDeltaX = LargestOffset;
    } else {
        // The last slot's centre stays at or right of width - 80.
        const int last = GetThumbnailX(myThumbnails.Count() - 1);
        if (last + myDeltaX < width() - rightStop)
            myDeltaX = width() - rightStop - last;
    }
    update();
}

int QVThumbnailView::GetThumbnailX(int index)
{
    return index == -1 ? 0 : SlotPitch * index + ThumbnailBound / 2;
}

std::shared_ptr<FolderItem> QVThumbnailView::FindPicture(int x, int) const
{
    const int halfSlot = ThumbnailBound / 2;
    for (size_t i = 0; i < myPictureFIs->size(); ++i) {
        const int centre = GetThumbnailX(int(i)) + myDeltaX;
        if (centre - halfSlot < x && x < centre + halfSlot)
            return (*myPictureFIs)[i];
    }
    return nullptr;
}

void QVThumbnailView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawThumbnails(painter);
}
