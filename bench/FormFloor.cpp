// The Qt form floor: the least Qt widgets program with the widgets of Pryn's form, the
// picture painted by Qt's raster engine. One top-level widget of the form's client
// size (912 x 571) holds the image panel (667 x 552 at the top-left), a notebook with
// one page whose memo says how to pan, right of it, and a status bar below both; the
// fonts are the form's (Tahoma, 11 pixels). The panel paints only the part of the
// picture the paint event asks for: it copies those picture pixels, straight from the
// embedded BMP's rows, into an image of that size and draws it; what the picture does
// not cover is white. A left-button drag scrolls the panel (QWidget::scroll: Qt moves
// the pixels already painted and repaints the strip that comes into view) and repaints
// before the mouse move returns, as Pryn's WM_MOUSEMOVE does.
//
// Leaves out on purpose: the GPU (it is the floor a start-up on the processor is held
// to), scale factors other than 1 and resizing, so what remains is what Qt itself costs
// to show this form with the picture in it.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegion>
#include <QStatusBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "EmbeddedPicture.h"

namespace {

constexpr const char* kTitle = "Pryn bench: Qt form floor";
// The form's client area and the panel in it, client pixels.
constexpr int kFormWidth = 912;
constexpr int kFormHeight = 571;
constexpr int kPanelWidth = 667;
constexpr int kPanelHeight = 552;
constexpr int kStatusBarHeight = kFormHeight - kPanelHeight;

// The picture's visible part, dragged with the left button.
class PicturePanel : public QWidget {
 public:
  PicturePanel(const EmbeddedPicture& picture, QWidget* parent)
      : QWidget(parent), picture_(picture), stride_((static_cast<std::size_t>(picture.width) * 3 + 3) / 4 * 4) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted: no background first
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    for (const QRect& rect : event->region()) {
      const QRect shown = rect & QRect(offset_, QSize(picture_.width, picture_.height));
      if (shown != rect) painter.fillRect(rect, Qt::white);
      if (shown.isEmpty()) continue;
      // Qt's BGR888 is the BMP's byte order; the rows go bottom first in the file.
      QImage part(shown.size(), QImage::Format_BGR888);
      const int left = shown.x() - offset_.x();
      for (int y = 0; y < shown.height(); ++y) {
        const int row = shown.y() - offset_.y() + y;
        std::memcpy(part.scanLine(y),
                    picture_.pixels + stride_ * static_cast<std::size_t>(picture_.height - 1 - row) +
                        static_cast<std::size_t>(left) * 3,
                    static_cast<std::size_t>(shown.width()) * 3);
      }
      painter.drawImage(shown.topLeft(), part);
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    last_ = event->position().toPoint();
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!dragging_) return;
    const QPoint position = event->position().toPoint();
    const QPoint step = position - last_;
    last_ = position;
    if (step.isNull()) return;
    offset_ += step;
    scroll(step.x(), step.y());
    // The strip that came into view, painted and presented before the move returns.
    repaint(QRegion(rect()) - QRegion(rect().translated(step)));
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) dragging_ = false;
  }

 private:
  const EmbeddedPicture picture_;
  const std::size_t stride_;  // bytes of one BMP row
  bool dragging_ = false;
  QPoint last_;    // panel pixels
  QPoint offset_;  // panel pixels, the picture's top-left
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  try {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    QApplication::setFont(font);

    QWidget form;
    form.setWindowTitle(kTitle);
    form.setGeometry(0, 0, kFormWidth, kFormHeight);
    PicturePanel panel(FindEmbeddedPicture(), &form);
    panel.setGeometry(0, 0, kPanelWidth, kPanelHeight);

    QTabWidget notebook(&form);
    notebook.setGeometry(kPanelWidth, 0, kFormWidth - kPanelWidth, kPanelHeight);
    auto* memo = new QPlainTextEdit;
    memo->setPlainText(
        QString::fromUtf16(u"Memo1\n\nMouse L button + move(\uB4DC\uB799) : "
                           u"\uC774\uBBF8\uC9C0 \uC774\uB3D9."));
    notebook.addTab(memo, QStringLiteral("Default"));

    QStatusBar status(&form);
    status.setGeometry(0, kPanelHeight, kFormWidth, kStatusBarHeight);

    form.show();
    return application.exec();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
