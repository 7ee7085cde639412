// The GPU area on OpenGL 2.1 through an SDL context, or on OpenGL ES 2.0 where no
// desktop context can be made: one texture, one quad, one sharpening shader. Every
// GL entry point is looked up through SDL at open, so the program does not link the
// GL library and a machine without one only loses this area.

#include "platform/sdl/sdl_state.h"

#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <algorithm>
#include <cstring>

namespace tamsel::sdl {

#define TAMSEL_GL_FUNCTIONS(X)                                                                                    \
  X(glGetError) X(glGetIntegerv) X(glGetString) X(glViewport) X(glClearColor) X(glClear) X(glGenTextures)         \
  X(glDeleteTextures) X(glBindTexture) X(glTexParameteri) X(glTexImage2D) X(glTexSubImage2D) X(glPixelStorei)     \
  X(glReadPixels) X(glDrawArrays) X(glDisable) X(glActiveTexture) X(glCreateShader) X(glShaderSource)            \
  X(glCompileShader) X(glGetShaderiv) X(glGetShaderInfoLog) X(glDeleteShader) X(glCreateProgram)                 \
  X(glAttachShader) X(glBindAttribLocation) X(glLinkProgram) X(glGetProgramiv) X(glGetProgramInfoLog)            \
  X(glDeleteProgram) X(glUseProgram) X(glGetUniformLocation) X(glUniform1i) X(glUniform2f)                       \
  X(glVertexAttribPointer) X(glEnableVertexAttribArray)

struct GlFunctions {
#define TAMSEL_GL_MEMBER(name) decltype(&::name) name = nullptr;
  TAMSEL_GL_FUNCTIONS(TAMSEL_GL_MEMBER)
#undef TAMSEL_GL_MEMBER
};

struct GlPresenter {
  SDL_GLContext context = nullptr;
  bool es = false;                // an OpenGL ES 2.0 context: RGBA uploads of packed rows
  GlFunctions gl;
  GLuint texture = 0;
  GLuint program = 0;
  GLint viewSizeAt = -1;
  int textureWidth = 0;
  int textureHeight = 0;
  int largestTexture = 0;         // GL_MAX_TEXTURE_SIZE of the context
  bool fresh = true;              // the texture holds nothing yet: upload every row
  std::vector<uint32_t> edge;     // the frame's last column, repeated beside it
  std::vector<uint8_t> packed;    // ES: rows turned to RGBA before upload
  GpuQuad quad;                   // of the last present, drawn again for a read-back
};

namespace {

constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kTexCoordAttribute = 1;

// Both kinds of context compile the same text behind their own version line; ES
// wants a default precision, which desktop GLSL 1.10 does not know.
constexpr char kDesktopVersion[] = "#version 110\n";
constexpr char kEsVersion[] = "#version 100\n";
constexpr char kPrecision[] = R"(#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
)";

constexpr char kVertexShader[] = R"(
attribute vec2 position;
attribute vec2 texCoord;
uniform vec2 viewSize;
varying vec2 uv;
void main() {
  uv = texCoord;
  gl_Position = vec4(position.x / viewSize.x * 2.0 - 1.0, 1.0 - position.y / viewSize.y * 2.0, 0.0, 1.0);
}
)";

// The weights between neighbouring texels are pushed away from the middle by 1.25,
// as the software bilinear filter's weight curve does, and clamped.
constexpr char kSharpen[] = R"(
uniform sampler2D TM_Texture;
uniform vec2 TM_TexSize;
uniform vec2 TM_TexDiffU;
varying vec2 uv;
vec2 sharpen(vec2 f) { return clamp((f - 0.5) * 1.25 + 0.5, 0.0, 1.0); }
)";

// Level 2: one fetch from the linear sampler at the bent position.
constexpr char kLevel2[] = R"(
void main() {
  vec2 texel = uv * TM_TexSize - 0.5;
  vec2 base = floor(texel);
  vec2 at = (base + 0.5 + sharpen(texel - base)) / TM_TexSize;
  gl_FragColor = vec4(texture2D(TM_Texture, at).rgb, 1.0);
}
)";

// Level 3: four fetches at texel centres (exact texels), blended with full-precision
// weights; TM_TexDiffU is twice the horizontal texel step.
constexpr char kLevel3[] = R"(
void main() {
  vec2 texel = uv * TM_TexSize - 0.5;
  vec2 base = floor(texel);
  vec2 f = sharpen(texel - base);
  vec2 at = (base + 0.5) / TM_TexSize;
  vec2 right = vec2(TM_TexDiffU.x * 0.5, 0.0);
  vec2 down = vec2(0.0, 1.0 / TM_TexSize.y);
  vec3 top = mix(texture2D(TM_Texture, at).rgb, texture2D(TM_Texture, at + right).rgb, f.x);
  vec3 bottom = mix(texture2D(TM_Texture, at + down).rgb, texture2D(TM_Texture, at + down + right).rgb, f.x);
  gl_FragColor = vec4(mix(top, bottom, f.y), 1.0);
}
)";

bool loadFunctions(GlFunctions& gl, std::string& error) {
#define TAMSEL_GL_LOAD(name)                                                                \
  gl.name = reinterpret_cast<decltype(gl.name)>(SDL_GL_GetProcAddress(#name));              \
  if (!gl.name) {                                                                           \
    error = "the OpenGL library lacks " #name;                                              \
    return false;                                                                           \
  }
  TAMSEL_GL_FUNCTIONS(TAMSEL_GL_LOAD)
#undef TAMSEL_GL_LOAD
  return true;
}

GLuint compile(const GlFunctions& gl, GLenum kind, const std::string& source, std::string& error) {
  const GLuint shader = gl.glCreateShader(kind);
  const char* text = source.c_str();
  gl.glShaderSource(shader, 1, &text, nullptr);
  gl.glCompileShader(shader);
  GLint ok = GL_FALSE;
  gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  char log[512] = {};
  gl.glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
  error = std::string("shader: ") + log;
  gl.glDeleteShader(shader);
  return 0;
}

bool buildProgram(GlPresenter& g, GpuFilter filter, std::string& error) {
  const GlFunctions& gl = g.gl;
  const std::string prelude = std::string(g.es ? kEsVersion : kDesktopVersion) + kPrecision;
  const GLuint vertex = compile(gl, GL_VERTEX_SHADER, prelude + kVertexShader, error);
  if (!vertex) return false;
  const GLuint fragment =
      compile(gl, GL_FRAGMENT_SHADER, prelude + kSharpen + (filter == GpuFilter::Level3 ? kLevel3 : kLevel2), error);
  if (!fragment) {
    gl.glDeleteShader(vertex);
    return false;
  }
  g.program = gl.glCreateProgram();
  gl.glAttachShader(g.program, vertex);
  gl.glAttachShader(g.program, fragment);
  gl.glBindAttribLocation(g.program, kPositionAttribute, "position");
  gl.glBindAttribLocation(g.program, kTexCoordAttribute, "texCoord");
  gl.glLinkProgram(g.program);
  gl.glDeleteShader(vertex);
  gl.glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  gl.glGetProgramiv(g.program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[512] = {};
    gl.glGetProgramInfoLog(g.program, sizeof log - 1, nullptr, log);
    error = std::string("shader link: ") + log;
    return false;
  }
  gl.glUseProgram(g.program);
  gl.glUniform1i(gl.glGetUniformLocation(g.program, "TM_Texture"), 0);
  gl.glUniform2f(gl.glGetUniformLocation(g.program, "TM_TexSize"), static_cast<float>(g.textureWidth),
                 static_cast<float>(g.textureHeight));
  const GLint diffAt = gl.glGetUniformLocation(g.program, "TM_TexDiffU");
  if (diffAt >= 0) gl.glUniform2f(diffAt, 2.0f / static_cast<float>(g.textureWidth), 0.0f);
  g.viewSizeAt = gl.glGetUniformLocation(g.program, "viewSize");
  return true;
}

GpuStatus makeTexture(GlPresenter& g, std::string& error) {
  const GlFunctions& gl = g.gl;
  GLint largest = 0;
  gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  g.largestTexture = largest;
  if (g.textureWidth > largest || g.textureHeight > largest) {
    error = "the driver's largest texture side is " + std::to_string(largest);
    return GpuStatus::TextureRefused;
  }
  while (gl.glGetError() != GL_NO_ERROR) {
  }
  gl.glActiveTexture(GL_TEXTURE0);
  gl.glGenTextures(1, &g.texture);
  gl.glBindTexture(GL_TEXTURE_2D, g.texture);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // ES takes only RGBA for both formats.
  gl.glTexImage2D(GL_TEXTURE_2D, 0, g.es ? GL_RGBA : GL_RGBA8, g.textureWidth, g.textureHeight, 0,
                  g.es ? GL_RGBA : GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  if (gl.glGetError() != GL_NO_ERROR) {
    error = "the driver refused a " + std::to_string(g.textureWidth) + " x " + std::to_string(g.textureHeight) +
            " texture";
    return GpuStatus::TextureRefused;
  }
  return GpuStatus::Ok;
}

void destroyPresenter(SdlWindow& w) {
  GlPresenter* g = w.gl;
  if (!g) return;
  if (g->context) {
    if (w.window && SDL_GL_MakeCurrent(w.window, g->context) == 0) {
      if (g->texture) g->gl.glDeleteTextures(1, &g->texture);
      if (g->program) g->gl.glDeleteProgram(g->program);
    }
    SDL_GL_DeleteContext(g->context);
  }
  delete g;
  w.gl = nullptr;
}

bool makeCurrent(SdlWindow& w) { return w.window && w.gl && SDL_GL_MakeCurrent(w.window, w.gl->context) == 0; }

// A context of one kind on the window, with the program and the texture made in
// it. On failure the caller destroys what was made.
GpuStatus makePresenter(GlPresenter& g, SDL_Window* window, bool es, GpuFilter filter, std::string& error) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  g.es = es;
  g.context = SDL_GL_CreateContext(window);
  if (!g.context) {
    error = SDL_GetError();
    return GpuStatus::Failed;
  }
  if (!loadFunctions(g.gl, error) || !buildProgram(g, filter, error)) return GpuStatus::Failed;
  return makeTexture(g, error);
}

GpuStatus open(Platform& p, int index, int textureWidth, int textureHeight, GpuFilter filter, std::string& error) {
  if (!sdlWindow(p, index)) {
    error = "no such window";
    return GpuStatus::Failed;
  }
  if (textureWidth <= 0 || textureHeight <= 0) {
    error = "no texture size";
    return GpuStatus::TextureRefused;
  }
  SdlWindow& w = data(p).windows[index];
  destroyPresenter(w);
  // The window's renderer owns a context of its own; the window is ours while open.
  if (w.texture) SDL_DestroyTexture(w.texture);
  if (w.renderer) SDL_DestroyRenderer(w.renderer);
  w.texture = nullptr;
  w.renderer = nullptr;
  w.textureWidth = w.textureHeight = 0;

  // Desktop OpenGL first; ES only when no desktop context works at all (a texture
  // the driver refuses would be refused there too).
  GpuStatus status = GpuStatus::Failed;
  error.clear();
  for (const bool es : {false, true}) {
    if (!es && data(p).gpuOnlyOpenGlEs) continue;
    auto* g = new GlPresenter();
    w.gl = g;
    g->textureWidth = textureWidth;
    g->textureHeight = textureHeight;
    std::string why;
    status = makePresenter(*g, w.window, es, filter, why);
    if (status == GpuStatus::Ok) break;
    error += (error.empty() ? "" : "; ") + std::string(es ? "OpenGL ES 2.0: " : "OpenGL 2.1: ") + why;
    destroyPresenter(w);
    if (status == GpuStatus::TextureRefused) break;
  }
  if (status != GpuStatus::Ok) {
    destroyPresenter(w);
    std::string ignored;
    attachRenderer(p, w, ignored);
    return status;
  }
  // Presentation does not wait for the display's refresh: the engine paces frames.
  SDL_GL_SetSwapInterval(0);
  const GlFunctions& gl = w.gl->gl;
  gl.glDisable(GL_BLEND);
  gl.glDisable(GL_DEPTH_TEST);
  gl.glDisable(GL_CULL_FACE);
  return GpuStatus::Ok;
}

void close(Platform& p, int index) {
  if (!sdlWindow(p, index)) return;
  SdlWindow& w = data(p).windows[index];
  if (!w.gl) return;
  destroyPresenter(w);
  std::string ignored;
  attachRenderer(p, w, ignored);
}

// Rows [first, end) of the frame into the texture, with the frame's last column and
// last row repeated beside it, so that the filter at the frame's edge blends the
// edge with itself and not with the unused rest of the texture.
void swapRedAndBlue(uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}

// width x height pixels (blue first, rows `stride` bytes apart) into the texture at (x, y).
void uploadRectangle(GlPresenter& g, int x, int y, int width, int height, const uint8_t* pixels, int stride) {
  const GlFunctions& gl = g.gl;
  if (!g.es) {
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / 4);
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return;
  }
  // ES knows neither blue-first pixels nor a row length: the rows go packed, red first.
  const size_t row = static_cast<size_t>(width) * 4;
  g.packed.resize(row * static_cast<size_t>(height));
  for (int r = 0; r < height; ++r) std::memcpy(g.packed.data() + r * row, pixels + static_cast<size_t>(r) * stride, row);
  swapRedAndBlue(g.packed.data(), static_cast<size_t>(width) * height);
  gl.glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, g.packed.data());
}

void upload(GlPresenter& g, const GpuFrame& f, int first, int end) {
  g.gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  uploadRectangle(g, 0, first, f.width, end - first, f.pixels + static_cast<size_t>(first) * f.stride, f.stride);
  if (end == f.height && f.height < g.textureHeight) {
    uploadRectangle(g, 0, f.height, f.width, 1, f.pixels + static_cast<size_t>(f.height - 1) * f.stride, f.stride);
  }
  if (f.width < g.textureWidth) {
    const int rows = std::min(end + 1, g.textureHeight) - first;
    g.edge.resize(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
      const int y = std::min(first + i, f.height - 1);
      std::memcpy(&g.edge[static_cast<size_t>(i)], f.pixels + static_cast<size_t>(y) * f.stride + (f.width - 1) * 4,
                  4);
    }
    uploadRectangle(g, f.width, first, 1, rows, reinterpret_cast<const uint8_t*>(g.edge.data()), 4);
  }
}

// Clears the drawing area to black and draws the quad; false without a drawing area.
bool draw(SdlWindow& w) {
  GlPresenter& g = *w.gl;
  const GlFunctions& gl = g.gl;
  int clientWidth = 0, clientHeight = 0, pixelWidth = 0, pixelHeight = 0;
  SDL_GetWindowSize(w.window, &clientWidth, &clientHeight);
  SDL_GL_GetDrawableSize(w.window, &pixelWidth, &pixelHeight);
  if (clientWidth <= 0 || clientHeight <= 0 || pixelWidth <= 0 || pixelHeight <= 0) return false;
  gl.glViewport(0, 0, pixelWidth, pixelHeight);
  gl.glClearColor(0, 0, 0, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT);
  const GpuQuad& q = g.quad;
  // The texture coordinates stop a hair short of the texture's edges.
  const GLfloat lo = -0.00001f, hi = 0.99999f;
  const GLfloat positions[] = {q.x, q.y, q.x + q.width, q.y, q.x, q.y + q.height, q.x + q.width, q.y + q.height};
  const GLfloat texCoords[] = {lo, lo, hi, lo, lo, hi, hi, hi};
  gl.glUseProgram(g.program);
  gl.glUniform2f(g.viewSizeAt, static_cast<float>(clientWidth), static_cast<float>(clientHeight));
  gl.glBindTexture(GL_TEXTURE_2D, g.texture);
  gl.glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, 0, positions);
  gl.glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
  gl.glEnableVertexAttribArray(kPositionAttribute);
  gl.glEnableVertexAttribArray(kTexCoordAttribute);
  gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  return true;
}

GpuStatus present(Platform& p, int index, const GpuFrame& f, std::string& error) {
  if (!sdlWindow(p, index)) {
    error = "no such window";
    return GpuStatus::Failed;
  }
  SdlWindow& w = data(p).windows[index];
  if (!w.gl) return GpuStatus::Lost;
  if (!makeCurrent(w)) {
    error = SDL_GetError();
    return GpuStatus::Lost;
  }
  GlPresenter& g = *w.gl;
  if (!f.pixels || f.width <= 0 || f.height <= 0 || f.width > g.textureWidth || f.height > g.textureHeight ||
      f.stride < f.width * 4 || f.stride % 4 != 0) {
    error = "the frame does not fit the texture";
    return GpuStatus::Failed;
  }
  g.gl.glBindTexture(GL_TEXTURE_2D, g.texture);
  const int first = g.fresh ? 0 : std::clamp(f.firstRow, 0, f.height);
  const int end = g.fresh ? f.height : std::clamp(f.endRow, first, f.height);
  if (end > first) upload(g, f, first, end);
  g.fresh = false;
  g.quad = f.quad;
  if (draw(w)) SDL_GL_SwapWindow(w.window);
  const GLenum fault = g.gl.glGetError();
  if (fault == GL_OUT_OF_MEMORY) {
    error = "the driver ran out of memory";
    return GpuStatus::Failed;
  }
  return GpuStatus::Ok;
}

bool readBack(Platform& p, int index, std::vector<uint8_t>& pixels, int& width, int& height) {
  if (!sdlWindow(p, index)) return false;
  SdlWindow& w = data(p).windows[index];
  if (!makeCurrent(w)) return false;
  // What was swapped out is gone: the same quad is drawn again and read before a swap.
  if (!draw(w)) {
    width = height = 0;
    pixels.clear();
    return true;
  }
  SDL_GL_GetDrawableSize(w.window, &width, &height);
  const size_t row = static_cast<size_t>(width) * 4;
  pixels.resize(row * static_cast<size_t>(height));
  w.gl->gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // ES reads red first only.
  w.gl->gl.glReadPixels(0, 0, width, height, w.gl->es ? GL_RGBA : GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  if (w.gl->es) swapRedAndBlue(pixels.data(), static_cast<size_t>(width) * height);
  // GL counts rows from the bottom.
  std::vector<uint8_t> swap(row);
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = pixels.data() + static_cast<size_t>(y) * row;
    uint8_t* b = pixels.data() + static_cast<size_t>(height - 1 - y) * row;
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  return true;
}

int largestTexture(Platform& p, int index) {
  if (!sdlWindow(p, index)) return 0;
  const SdlWindow& w = data(p).windows[index];
  return w.gl ? w.gl->largestTexture : 0;
}

}  // namespace

void releaseGpu(SdlWindow& w) { destroyPresenter(w); }

bool presentBlackThroughGpu(SdlWindow& w) {
  if (!makeCurrent(w)) return false;
  w.gl->gl.glClearColor(0, 0, 0, 1);
  w.gl->gl.glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(w.window);
  return true;
}

}  // namespace tamsel::sdl

namespace tamsel {

void sdlGpuOnlyOpenGlEs(Platform& platform, bool only) { sdl::data(platform).gpuOnlyOpenGlEs = only; }

bool sdlGpuUsesOpenGlEs(Platform& platform, int index) {
  return sdl::sdlWindow(platform, index) && sdl::data(platform).windows[index].gl &&
         sdl::data(platform).windows[index].gl->es;
}

}  // namespace tamsel

namespace tamsel::sdl {

const GpuArea kGpu = {
    .open = open,
    .close = close,
    .present = present,
    .readBack = readBack,
    .largestTexture = largestTexture,
};

}  // namespace tamsel::sdl
