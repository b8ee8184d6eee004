// The floor: the least Qt program that shows the picture through OpenGL and pans it.
// One QWindow with an OpenGL surface; the picture's 24-bit rows are uploaded straight
// from the embedded resource into one texture before the window is shown; every frame
// clears to white and draws one textured quad at the pan offset; a mouse move while
// the left button is held draws and presents the frame before the move returns, as
// the program does.
//
// Leaves out on purpose: everything a real program adds (forms, controls, layout,
// scale factors other than 1, resizing beyond the viewport), so what remains is the
// cost that no program showing this picture this way can avoid.
#include <QExposeEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPlatformSurfaceEvent>
#include <QSurfaceFormat>
#include <QWindow>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "EmbeddedPicture.h"

namespace {

constexpr const char* kTitle = "Pryn bench: OpenGL floor";
constexpr int kWidth = 667;  // the program's image panel, client pixels
constexpr int kHeight = 552;

constexpr const char* kDesktopPrefix = "#version 120\n";
constexpr const char* kGlesPrefix = "#version 100\nprecision highp float;\n";

// a_corner runs over the unit square; the quad covers the picture, in window pixels
// (y down) shifted by the pan offset, and is turned into clip space (y up) here.
constexpr const char* kVertexShader = R"(
attribute vec2 a_corner;
uniform vec2 u_pictureSize;
uniform vec2 u_offset;
uniform vec2 u_viewportSize;
varying vec2 v_texture;
void main() {
  vec2 pixel = a_corner * u_pictureSize + u_offset;
  gl_Position = vec4(pixel.x * 2.0 / u_viewportSize.x - 1.0, 1.0 - pixel.y * 2.0 / u_viewportSize.y, 0.0, 1.0);
  v_texture = vec2(a_corner.x, 1.0 - a_corner.y);
}
)";

// The texture holds the BMP's bytes as they are (blue, green, red; bottom row first);
// the swizzle puts red in front and the vertex shader flips the rows.
constexpr const char* kFragmentShader = R"(
uniform sampler2D u_texture;
varying vec2 v_texture;
void main() {
  gl_FragColor = vec4(texture2D(u_texture, v_texture).bgr, 1.0);
}
)";

std::string InfoLog(QOpenGLFunctions* gl, GLuint object, bool isProgram) {
  GLint length = 0;
  isProgram ? gl->glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : gl->glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  GLsizei written = 0;
  isProgram ? gl->glGetProgramInfoLog(object, length, &written, log.data())
            : gl->glGetShaderInfoLog(object, length, &written, log.data());
  log.resize(static_cast<std::size_t>(written));
  return log;
}

GLuint Compile(QOpenGLFunctions* gl, GLenum type, const char* prefix, const char* body) {
  const GLuint shader = gl->glCreateShader(type);
  const char* sources[] = {prefix, body};
  gl->glShaderSource(shader, 2, sources, nullptr);
  gl->glCompileShader(shader);
  GLint ok = GL_FALSE;
  gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    const std::string log = InfoLog(gl, shader, false);
    gl->glDeleteShader(shader);
    throw std::runtime_error("shader does not compile: " + log);
  }
  return shader;
}

// The one window: the picture through OpenGL, dragged with the left button.
class FloorWindow : public QWindow {
 public:
  // A window of the program's panel size at the screen's top-left, on an OpenGL
  // surface that presents without waiting for the display's refresh.
  FloorWindow() {
    setSurfaceType(QSurface::OpenGLSurface);
    QSurfaceFormat format;
    format.setSwapInterval(0);  // present at once, as the program's surface does
    setFormat(format);
    setTitle(kTitle);
    setGeometry(0, 0, kWidth, kHeight);
  }

  // Creates the context and uploads the picture; call once before showing the window.
  void Upload(const EmbeddedPicture& picture) {
    create();
    context_.setFormat(requestedFormat());
    if (!context_.create() || !context_.makeCurrent(this)) throw std::runtime_error("no OpenGL context");
    gl_ = context_.functions();

    const char* prefix = context_.isOpenGLES() ? kGlesPrefix : kDesktopPrefix;
    const GLuint vertex = Compile(gl_, GL_VERTEX_SHADER, prefix, kVertexShader);
    const GLuint fragment = Compile(gl_, GL_FRAGMENT_SHADER, prefix, kFragmentShader);
    program_ = gl_->glCreateProgram();
    gl_->glAttachShader(program_, vertex);
    gl_->glAttachShader(program_, fragment);
    gl_->glBindAttribLocation(program_, 0, "a_corner");
    gl_->glLinkProgram(program_);
    gl_->glDeleteShader(vertex);
    gl_->glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    gl_->glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) throw std::runtime_error("shaders do not link: " + InfoLog(gl_, program_, true));
    pictureSizeLocation_ = gl_->glGetUniformLocation(program_, "u_pictureSize");
    offsetLocation_ = gl_->glGetUniformLocation(program_, "u_offset");
    viewportSizeLocation_ = gl_->glGetUniformLocation(program_, "u_viewportSize");

    const GLfloat corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    gl_->glGenBuffers(1, &corners_);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, corners_);
    gl_->glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);

    GLint largest = 0;
    gl_->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (picture.width > largest || picture.height > largest)
      throw std::runtime_error("the device's largest texture is " + std::to_string(largest) + " pixels");
    gl_->glGenTextures(1, &texture_);
    gl_->glBindTexture(GL_TEXTURE_2D, texture_);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // BMP rows are padded to 4 bytes
    gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, picture.width, picture.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                      picture.pixels);
    if (const GLenum error = gl_->glGetError(); error != GL_NO_ERROR)
      throw std::runtime_error("the picture does not upload: GL error " + std::to_string(error));
    pictureWidth_ = picture.width;
    pictureHeight_ = picture.height;
  }

 protected:
  void exposeEvent(QExposeEvent*) override {
    if (isExposed()) Render();
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    last_ = event->position().toPoint();
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!dragging_) return;
    const QPoint position = event->position().toPoint();
    offset_ += position - last_;
    last_ = position;
    Render();
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) dragging_ = false;
  }

  // GL objects go while the window's surface, and so the context's, still exists.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed &&
        gl_ && context_.makeCurrent(this)) {
      gl_->glDeleteTextures(1, &texture_);
      gl_->glDeleteBuffers(1, &corners_);
      gl_->glDeleteProgram(program_);
      context_.doneCurrent();
      gl_ = nullptr;
    }
    return QWindow::event(event);
  }

 private:
  // Draws one frame and presents it before returning.
  void Render() {
    if (!gl_ || !context_.makeCurrent(this)) return;
    const qreal ratio = devicePixelRatio();
    gl_->glViewport(0, 0, static_cast<GLsizei>(width() * ratio), static_cast<GLsizei>(height() * ratio));
    gl_->glClearColor(1, 1, 1, 1);
    gl_->glClear(GL_COLOR_BUFFER_BIT);
    gl_->glUseProgram(program_);
    gl_->glUniform2f(pictureSizeLocation_, pictureWidth_, pictureHeight_);
    gl_->glUniform2f(offsetLocation_, offset_.x(), offset_.y());
    gl_->glUniform2f(viewportSizeLocation_, width(), height());
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glBindTexture(GL_TEXTURE_2D, texture_);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, corners_);
    gl_->glEnableVertexAttribArray(0);
    gl_->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl_->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    context_.swapBuffers(this);
  }

  QOpenGLContext context_;
  QOpenGLFunctions* gl_ = nullptr;
  GLuint program_ = 0;
  GLint pictureSizeLocation_ = -1;
  GLint offsetLocation_ = -1;
  GLint viewportSizeLocation_ = -1;
  GLuint corners_ = 0;
  GLuint texture_ = 0;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  bool dragging_ = false;
  QPoint last_;    // window pixels
  QPoint offset_;  // window pixels, the picture's top-left
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  try {
    FloorWindow window;
    window.Upload(FindEmbeddedPicture());
    window.show();
    return application.exec();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
