// The usual Qt way to pan a large picture: a QGraphicsView showing a QGraphicsPixmapItem,
// dragged with QGraphicsView::ScrollHandDrag (the picture follows the cursor). The
// picture is the same embedded BMP, decoded by Qt's reader into a QPixmap.
//
// Leaves out on purpose: anything a Qt developer would not write for this (no OpenGL
// viewport, no tiling, no caching hints), and scale factors other than 1. The view is
// the program's image panel's size with no frame and no scroll bars, and starts
// scrolled to the picture's top-left, so the picture sits where the program puts it.
#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPixmap>
#include <QScrollBar>

#include <cstdio>
#include <stdexcept>

#include "EmbeddedPicture.h"

namespace {

constexpr const char* kTitle = "Pryn bench: QGraphicsView";
constexpr int kWidth = 667;  // the program's image panel, client pixels
constexpr int kHeight = 552;

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  try {
    const EmbeddedPicture picture = FindEmbeddedPicture();
    QPixmap pixmap;
    if (!pixmap.loadFromData(picture.file, static_cast<uint>(picture.size), "BMP"))
      throw std::runtime_error("Qt cannot decode the picture");

    QGraphicsScene scene;
    scene.addPixmap(pixmap);
    pixmap = QPixmap();  // the item holds its own reference

    QGraphicsView view(&scene);
    view.setWindowTitle(kTitle);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setDragMode(QGraphicsView::ScrollHandDrag);
    view.setGeometry(0, 0, kWidth, kHeight);
    view.show();
    // The scroll ranges exist once showing has delivered the view's size, and the first
    // frame is painted later, from the event loop.
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->minimum());
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->minimum());
    return application.exec();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
