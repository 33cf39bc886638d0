// Texture images: the texture files named by texture attributes (key 46240)
// and by material entities, resolved against the file system; the images of
// a textured facetted solid attached to its JT shapes; and the rewriting of
// PNG textures as 24-bit images (option pdn24_images).
//
// A texture attribute is a text row: its first value is the image path, and
// when the row holds exactly two values the second is the channel name,
// otherwise the channel is "diffuse". Channels on a JT shape:
//
//   channel         texture type   mode
//   "diffuse"            2           2
//   "transparency"       2           6
//   "normal"             4           6
//   "emissive"           2           6
//   "ambient"            2           6
//   "specular"          13           5
//
// Paths from outside may use '/' or '\'; resolved names are joined with '/'.
#ifndef KW_JT_TEXTURE_IMAGES_H
#define KW_JT_TEXTURE_IMAGES_H

class JtkShape;
struct gco_block;

// The resolved file name for path (a new string, free with free()), or null:
// the path is split into directory, base name and extension; without an
// extension there is no file; a file that exists as stored gives
// "directory/base.extension" (or "base.extension" without a directory), else
// "base.extension" in the working directory when that exists.
char* resolve_texture_file(const char* path);

// The resolved file of entity id's first texture attribute of the channel
// (compared exactly), as a new string, or null (no such attribute, a path
// without a base name or an extension, a file that does not resolve).
char* get_texture_file_for_channel(const gco_block* block, int id, const char* channel);

// Attaches the texture images of facetted solid id to shape, one per texture
// attribute that resolves to an image file of a known channel, as channels
// 0, 1, ... in attribute order. Under pdn24_images PNG files are rewritten
// as 24-bit images first. Images that cannot be found or decoded are passed
// over with a message. Returns the number of images attached.
int add_fsol_texture_images(gco_block* block, int id, JtkShape* shape);

// Rewrites the PNG file at path as an 8-bit-per-channel RGB image, keeping a
// backup in the temporary directory until the new file is in place (the old
// one is put back when it is not). 1 when path does not end in ".png" (any
// case, and only when longer than that), nothing changed; otherwise 0, also
// for a null or missing path and when the file cannot be converted (it then
// stays as it was).
int convert_png_to_24bit(const char* path);

#endif
