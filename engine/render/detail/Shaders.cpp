/*
 * Holds the GLSL sources of the six programs and turns them into linked GL programs. The sources
 * carry no version line: Link puts the header for ES or desktop GL in front, hands both stages to
 * Compile and joins the results. BuildPrograms links the programs one after another and stops at
 * the first failure, leaving its message in error and no program behind. The attribute locations
 * written in the sources have to agree with the Attribute enum, which the drawing code uses to
 * point at its buffers.
 */
#include "engine/render/detail/Shaders.h"

#include <vector>

namespace Engine::RenderDetail {

using namespace GlApi;

namespace {

// Each squared column length of the model is the squared scale of that axis. Dividing the normal
// by it before multiplying by the model leaves one division by the scale: on an axis scaled by 2,
// a normal component is halved, as a stretched surface needs. max guards against a scale of zero.
// vLocal is scaled but not rotated or moved, so the dissolve pattern sticks to the mesh and keeps
// its grain size on large and small ones.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aParams;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLocal;
out vec4 vColor;
out vec4 vParams;
out vec4 vShadow;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // The inverse transpose of a rotation times a scale: divide by the squared scales.
    vec3 scale2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz),
                       dot(aModel2.xyz, aModel2.xyz));
    vNormal = mat3(model) * (aNormal / max(scale2, vec3(1e-8)));
    vWorld = world.xyz;
    vLocal = aPosition * sqrt(scale2);
    vColor = aColor;
    vParams = aParams;
    vShadow = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* kLitFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLocal;
in vec4 vColor;
in vec4 vParams;
in vec4 vShadow;
uniform highp sampler2DShadow uShadowMap;
uniform vec3 uLightDirection;  // towards the light
uniform vec3 uLightColor;
uniform float uShadowStrength;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, end
uniform float uShadowTexel;
uniform int uShadowRadius;  // of the filter, in shadow samples
out vec4 fragColor;

float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x),
                   mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x),
                   mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}

float shadowAt(vec3 n) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, uLightDirection), 0.0));
    float lit = 0.0;
    for (int x = -uShadowRadius; x <= uShadowRadius; ++x) {
        for (int y = -uShadowRadius; y <= uShadowRadius; ++y) {
            vec2 o = vec2(float(x), float(y)) * uShadowTexel * 1.5;
            lit += texture(uShadowMap, vec3(p.xy + o, p.z - bias));
        }
    }
    float side = float(2 * uShadowRadius + 1);
    return lit / (side * side);
}

void main() {
    float edge = 0.0;
#ifdef DISSOLVE
    // Only this variant may discard: without it the rasterizer can test depth before shading.
    float dissolve = vParams.x;
    if (dissolve > 0.0) {
        float n = noise(vLocal * 6.0) * 0.7 + noise(vLocal * 17.0) * 0.3;
        if (n < dissolve) discard;
        edge = 1.0 - smoothstep(0.0, 0.08, n - dissolve);
    }
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toCamera = normalize(uCameraPosition - vWorld);
    float diffuse = max(dot(n, uLightDirection), 0.0);
    float shadow = diffuse > 0.0 && uShadowStrength > 0.0 ? shadowAt(n) : 0.0;
    shadow = mix(1.0, shadow, uShadowStrength);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 base = vColor.rgb;
    vec3 lit = base * (ambient + uLightColor * diffuse * shadow);
    vec3 halfway = normalize(uLightDirection + toCamera);
    lit += uLightColor * pow(max(dot(n, halfway), 0.0), 32.0) * 0.18 * shadow;
    float rim = pow(1.0 - max(dot(n, toCamera), 0.0), 3.0);
    lit += uSkyAmbient * rim * 0.25;
    lit = mix(lit, base * 1.15, vParams.y);
    lit = mix(lit, vec3(1.0, 0.95, 0.7), edge);
    float distance = length(vWorld - uCameraPosition);
    lit = mix(lit, uFogColor, smoothstep(uFog.x, uFog.y, distance) * 0.85);
    fragColor = vec4(lit, vColor.a);
}
)";

// Uses the same instance slots as the lit shader, so one buffer serves both. Moving all vertices
// of a mesh to x = y = z = 2 with w = 1 puts its triangles outside the clip range of -1..1, and
// nothing is rasterized.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 7) in vec4 aParams;  // z: casts shadows
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    // Meshes that cast no shadow are moved out of the light's view.
    if (aParams.z < 0.5) gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
}
)";

// The shadow lookup compares depths, which the rasterizer supplies; this colour plays no part in
// it.
constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Vertex ids 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), one triangle that covers the whole
// screen without a diagonal seam. With z equal to w the depth is 1.0.
constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    // On the far plane: drawn after the opaque meshes, it fills only what they left.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Takes the pixel's point on the far plane back into the world and uses the direction from the
// camera to it. Upwards from y = -0.3 the horizon colour turns into the top colour, halfway at
// -0.16 and fully at -0.02, so a level view already shows the pure top colour.
constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - uCameraPosition);
    // The camera looks down on the arena, so the gradient is spread over the band of
    // directions it sees past the arena's far end.
    float e = direction.y;
    vec3 c = e > -0.3 ? mix(uHorizon, uTop, smoothstep(-0.3, -0.02, e))
                      : mix(uHorizon, uBottom, smoothstep(-0.3, -0.75, e));
    fragColor = vec4(c, 1.0);
}
)";

// Slots 7 and 8 have other meanings here than for meshes, as the notes beside them say. The corner
// is turned before it is laid along the camera's axes: a quarter turn takes (0.5, 0.5) to (-0.5,
// 0.5). vCorner stays unturned and runs from -1 to 1, so the fragment shader measures in the
// quad's own frame.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;  // corner of the unit quad, -0.5..0.5
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aParams;    // centre xyz, size
layout(location = 8) in vec2 aUv;        // rotation in radians, shape (0 round, 1 square)
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
out float vShape;
void main() {
    float c = cos(aUv.x), s = sin(aUv.x);
    vec2 q = vec2(c * aPosition.x - s * aPosition.y, s * aPosition.x + c * aPosition.y);
    vec3 world = aParams.xyz + (uCameraRight * q.x + uCameraUp * q.y) * aParams.w;
    vCorner = aPosition.xy * 2.0;
    vColor = aColor;
    vShape = aUv.y;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// A round particle is solid up to 0.45 of its radius and fades out at 1, so the quad's corners, at
// length 1.41, are discarded. A square one keeps full alpha throughout.
constexpr const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in float vShape;
out vec4 fragColor;
void main() {
    float alpha = vShape > 0.5 ? 1.0 : 1.0 - smoothstep(0.45, 1.0, length(vCorner));
    if (alpha <= 0.01) discard;
    fragColor = vec4(vColor.rgb, vColor.a * alpha);
}
)";

// Positions arrive ready placed, in pixels for the UI or in world units for labels; the matrix
// alone decides which.
constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 6) in vec4 aColor;
layout(location = 8) in vec2 aUv;
layout(location = 9) in float aKind;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out float vKind;
void main() {
    vUv = aUv;
    vColor = aColor;
    vKind = aKind;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Kind 0 reads the atlas's red channel as coverage of a white glyph, and kind 1 takes all four
// channels of the sprite. Multiplying by the vertex colour then tints either one.
constexpr const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vKind;
uniform sampler2D uAtlas;
uniform sampler2D uSprite;
out vec4 fragColor;
void main() {
    vec4 c = vKind > 0.5 ? texture(uSprite, vUv) : vec4(1.0, 1.0, 1.0, texture(uAtlas, vUv).r);
    fragColor = c * vColor;
    if (fragColor.a <= 0.002) discard;
}
)";

// The version directive has to be the first thing in a shader, so this goes before any define. ES
// gives fragment shaders no default float precision, hence the extra lines there.
std::string Header(bool gles) {
    return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                : "#version 330 core\n";
}

// The line break ends the directive; without it the first line of the source would become part of
// the macro.
constexpr const char* kDissolveDefine = "#define DISSOLVE\n";

// Returns 0 on failure with the compiler's log in error; on success error is left alone and the
// caller owns the shader.
GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The buffer bounds the log: GL cuts longer messages to fit and ends them with a null.
        std::vector<char> log(4096);
        glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// define reaches the fragment stage only. On failure it returns 0, and error names the program and
// the stage in front of the log.
GLuint Link(bool gles, const char* vertex, const char* fragment, const char* name,
            std::string& error, const char* define = "") {
    GLuint vs = Compile(GL_VERTEX_SHADER, Header(gles) + vertex, error);
    if (!vs) {
        error = std::string(name) + " vertex shader: " + error;
        return 0;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, Header(gles) + define + fragment, error);
    if (!fs) {
        // The vertex shader is not attached to a program yet, so nothing else would free it.
        glDeleteShader(vs);
        error = std::string(name) + " fragment shader: " + error;
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // A shader that is attached is merely marked here and goes away with the program, so later
    // cleanup needs just the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::vector<char> log(4096);
        glGetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(name) + " program: " + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace

// Each step runs only if the handle before it is set, so a set sprite handle means that all six
// were built. This needs out to arrive with its handles at 0, as a default Programs has them; an
// old sprite handle would read as success.
bool BuildPrograms(bool gles, Programs& out, std::string& error) {
    out.lit = Link(gles, kLitVertex, kLitFragment, "lit", error);
    if (out.lit)
        out.dissolve = Link(gles, kLitVertex, kLitFragment, "dissolve", error, kDissolveDefine);
    if (out.dissolve) out.depth = Link(gles, kDepthVertex, kDepthFragment, "depth", error);
    if (out.depth) out.sky = Link(gles, kSkyVertex, kSkyFragment, "sky", error);
    if (out.sky) out.particle = Link(gles, kParticleVertex, kParticleFragment, "particle", error);
    if (out.particle) out.sprite = Link(gles, kSpriteVertex, kSpriteFragment, "sprite", error);
    // Later steps were skipped, so error still holds the first failure. The programs built before
    // it are deleted here.
    if (!out.sprite) {
        DeletePrograms(out);
        return false;
    }
    return true;
}

// Handles are set back to 0 after deletion, which makes a second call harmless and a partly built
// set acceptable.
void DeletePrograms(Programs& p) {
    for (GLuint* id : {&p.lit, &p.dissolve, &p.depth, &p.sky, &p.particle, &p.sprite}) {
        if (*id) glDeleteProgram(*id);
        *id = 0;
    }
}

}  // namespace Engine::RenderDetail
