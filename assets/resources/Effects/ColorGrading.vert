// The colour part of the grade (tint, hue rotation, contrast and brightness, saturation) is one
// affine map of the colour, the same for every pixel: it is composed here, once per corner, and
// the fragment stage applies it as a matrix and an offset. On a software rasteriser that is the
// difference between about thirty operations per pixel and twelve.
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
uniform vec4 _Color;
uniform float _HueCos;
uniform float _HueSin;
uniform vec4 _HueVector;
uniform float _Contrast;
uniform float _Brightness;
uniform float _Saturation;
uniform float _VignetteAmount;
uniform float _VignetteSoftness;
out vec2 v_UV;
flat out vec3 v_Grade0;
flat out vec3 v_Grade1;
flat out vec3 v_Grade2;
flat out vec3 v_GradeOffset;
// Where the vignette starts and one over its width, so the fragment stage does not divide.
flat out vec2 v_Vignette;

void main() {
    v_UV = a_UV;
    mat3 tint = mat3(vec3(_Color.r, 0.0, 0.0), vec3(0.0, _Color.g, 0.0), vec3(0.0, 0.0, _Color.b));
    // Rotation about the grey axis k = (1, 1, 1) / sqrt(3):
    // v cos h + (k x v) sin h + k (k . v)(1 - cos h), the last term being _HueVector's.
    const float a = 0.57735;
    mat3 crossK = mat3(vec3(0.0, a, -a), vec3(-a, 0.0, a), vec3(a, -a, 0.0));
    mat3 alongK = mat3(vec3(_HueVector.x), vec3(_HueVector.y), vec3(_HueVector.z)) * a;
    mat3 hue = mat3(_HueCos) + crossK * _HueSin + alongK;
    // Saturation mixes with Rec. 709 luma: every row of the luma part is the weights.
    mat3 luma = mat3(vec3(0.2126), vec3(0.7152), vec3(0.0722));
    mat3 saturation = mat3(_Saturation) + luma * (1.0 - _Saturation);
    // Contrast and brightness about mid-grey: c * contrast + (brightness - 0.5 contrast).
    mat3 grade = saturation * (hue * tint * _Contrast);
    v_Grade0 = grade[0];
    v_Grade1 = grade[1];
    v_Grade2 = grade[2];
    v_GradeOffset = saturation * vec3(_Brightness - 0.5 * _Contrast);
    v_Vignette = vec2(_VignetteSoftness, 1.0 / max(_VignetteAmount - _VignetteSoftness, 0.0001));
    gl_Position = vec4(a_Position.xy, 0.0, 1.0);
}
