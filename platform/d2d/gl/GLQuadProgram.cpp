#include "GLQuadProgram.h"

#include <QOpenGLFunctions>

#include <cstdio>

namespace {

// Both shaders are written in the subset GLSL 1.20 (desktop) and GLSL ES 1.00 share;
// only the first lines differ. Every GLES vertex shader has highp, which positions
// thousands of pixels out need to stay exact to a fraction of a pixel (mediump would
// show as seams between tiles); fragment shaders have it only where the GPU says so.
constexpr const char* kDesktopPrefix = "#version 120\n";
constexpr const char* kGlesVertexPrefix =
    "#version 100\n"
    "precision highp float;\n";
constexpr const char* kGlesFragmentPrefix =
    "#version 100\n"
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "precision highp float;\n"
    "#else\n"
    "precision mediump float;\n"
    "#endif\n";

// a_corner runs over the unit square's corners; the destination rectangle and the
// texture rectangle are both spanned by it, so one static buffer serves every quad.
// Target pixels (y down, origin top-left) become clip space (y up).
constexpr const char* kVertexShader = R"(
attribute vec2 a_corner;
uniform vec4 u_destination;
uniform vec4 u_textureCoordinates;
uniform vec3 u_rowX;
uniform vec3 u_rowY;
uniform vec2 u_targetSize;
varying vec2 v_textureCoordinate;
void main() {
  vec3 world = vec3(mix(u_destination.xy, u_destination.zw, a_corner), 1.0);
  vec2 pixel = vec2(dot(u_rowX, world), dot(u_rowY, world));
  gl_Position = vec4(pixel.x * 2.0 / u_targetSize.x - 1.0, 1.0 - pixel.y * 2.0 / u_targetSize.y, 0.0, 1.0);
  v_textureCoordinate = mix(u_textureCoordinates.xy, u_textureCoordinates.zw, a_corner);
}
)";

// Textures hold the picture's bytes as they lie in memory (blue, green, red), uploaded
// as RGB(A) because GLES has no BGR upload format; the swizzle puts red back in front.
// The picture's own alpha is ignored.
constexpr const char* kFragmentShader = R"(
uniform sampler2D u_texture;
uniform float u_opacity;
varying vec2 v_textureCoordinate;
void main() {
  gl_FragColor = vec4(texture2D(u_texture, v_textureCoordinate).bgr, u_opacity);
}
)";

constexpr GLuint kCornerAttribute = 0;

// The compiler's or linker's message for a shader (isProgram false) or a program.
std::string InfoLog(QOpenGLFunctions* gl, GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram)
    gl->glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    gl->glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return "(no log)";
  std::string log(static_cast<std::size_t>(length), '\0');
  GLsizei written = 0;
  if (isProgram)
    gl->glGetProgramInfoLog(object, length, &written, log.data());
  else
    gl->glGetShaderInfoLog(object, length, &written, log.data());
  log.resize(static_cast<std::size_t>(written));
  return log;
}

// Compiles one shader; on failure returns 0 and describes why in `error`.
GLuint Compile(QOpenGLFunctions* gl, GLenum type, const char* prefix, const char* body, std::string* error) {
  const GLuint shader = gl->glCreateShader(type);
  const char* sources[] = {prefix, body};
  gl->glShaderSource(shader, 2, sources, nullptr);
  gl->glCompileShader(shader);
  GLint ok = GL_FALSE;
  gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  const char* kind = type == GL_VERTEX_SHADER ? "vertex" : "fragment";
  *error = std::string("the ") + kind + " shader did not compile: " + InfoLog(gl, shader, false);
  std::fprintf(stderr, "OpenGL: %s\n", error->c_str());
  gl->glDeleteShader(shader);
  return 0;
}

}  // namespace

std::unique_ptr<GLQuadProgram> GLQuadProgram::Create(QOpenGLFunctions* gl, bool gles, std::string* error) {
  const GLuint vertex = Compile(gl, GL_VERTEX_SHADER, gles ? kGlesVertexPrefix : kDesktopPrefix, kVertexShader, error);
  if (!vertex) return nullptr;
  const GLuint fragment =
      Compile(gl, GL_FRAGMENT_SHADER, gles ? kGlesFragmentPrefix : kDesktopPrefix, kFragmentShader, error);
  if (!fragment) {
    gl->glDeleteShader(vertex);
    return nullptr;
  }

  const GLuint program = gl->glCreateProgram();
  gl->glAttachShader(program, vertex);
  gl->glAttachShader(program, fragment);
  gl->glBindAttribLocation(program, kCornerAttribute, "a_corner");
  gl->glLinkProgram(program);
  // The program keeps what it needs; the shader objects go once it is linked.
  gl->glDeleteShader(vertex);
  gl->glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  gl->glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    *error = "the shader program did not link: " + InfoLog(gl, program, true);
    std::fprintf(stderr, "OpenGL: %s\n", error->c_str());
    gl->glDeleteProgram(program);
    return nullptr;
  }

  std::unique_ptr<GLQuadProgram> result(new GLQuadProgram);
  result->program_ = program;
  result->destination_ = gl->glGetUniformLocation(program, "u_destination");
  result->textureCoordinates_ = gl->glGetUniformLocation(program, "u_textureCoordinates");
  result->rowX_ = gl->glGetUniformLocation(program, "u_rowX");
  result->rowY_ = gl->glGetUniformLocation(program, "u_rowY");
  result->targetSize_ = gl->glGetUniformLocation(program, "u_targetSize");
  result->opacity_ = gl->glGetUniformLocation(program, "u_opacity");
  result->sampler_ = gl->glGetUniformLocation(program, "u_texture");

  static constexpr GLfloat kCorners[] = {0, 0, 1, 0, 0, 1, 1, 1};
  gl->glGenBuffers(1, &result->vertexBuffer_);
  gl->glBindBuffer(GL_ARRAY_BUFFER, result->vertexBuffer_);
  gl->glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
  return result;
}

void GLQuadProgram::Draw(QOpenGLFunctions* gl, const GLQuad& quad, D2D1_SIZE_U targetSize) {
  if (!bound_) {
    gl->glUseProgram(program_);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    gl->glEnableVertexAttribArray(kCornerAttribute);
    gl->glVertexAttribPointer(kCornerAttribute, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl->glUniform1i(sampler_, 0);
    gl->glActiveTexture(GL_TEXTURE0);
    bound_ = true;
  }

  const D2D1_RECT_F& d = quad.destination;
  const D2D1_RECT_F& t = quad.textureCoordinates;
  const D2D1_MATRIX_3X2_F& m = quad.transform;
  gl->glUniform4f(destination_, d.left, d.top, d.right, d.bottom);
  gl->glUniform4f(textureCoordinates_, t.left, t.top, t.right, t.bottom);
  gl->glUniform3f(rowX_, m._11, m._21, m._31);
  gl->glUniform3f(rowY_, m._12, m._22, m._32);
  if (targetSize.width != lastTargetSize_.width || targetSize.height != lastTargetSize_.height) {
    gl->glUniform2f(targetSize_, static_cast<GLfloat>(targetSize.width), static_cast<GLfloat>(targetSize.height));
    lastTargetSize_ = targetSize;
  }
  if (quad.opacity != lastOpacity_) {
    gl->glUniform1f(opacity_, quad.opacity);
    lastOpacity_ = quad.opacity;
  }
  gl->glBindTexture(GL_TEXTURE_2D, quad.texture);

  // Below full opacity the picture is blended over what is there; the target's own
  // alpha stays as the clear left it.
  const bool blend = quad.opacity < 1.0f;
  if (blend != blending_) {
    if (blend) {
      gl->glEnable(GL_BLEND);
      gl->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    } else {
      gl->glDisable(GL_BLEND);
    }
    blending_ = blend;
  }
  gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void GLQuadProgram::Free(QOpenGLFunctions* gl) {
  gl->glDeleteBuffers(1, &vertexBuffer_);
  gl->glDeleteProgram(program_);
  vertexBuffer_ = 0;
  program_ = 0;
}
