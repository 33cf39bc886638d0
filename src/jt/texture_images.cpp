// Texture images (see texture_images.h).
//
// Sections: resolving texture file names; the images of a facetted solid's
// shapes; the PNG rewrite.
//
// The JT toolkit's image description is only made for a file that decodes
// whole as a PNG or JPEG image (the toolkit loads the image there), so a
// truncated file or one that is no image is reported and not attached.
#include "jt/texture_images.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/file_utils.h"
#include "base/message_log.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_block.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_shape.h"
#include "platform/os/image_files.h"

namespace {

constexpr int KEY_TEXTURE_FILE = 46240;   // texture file and channel (text)

bool valid_entity(const gco_block* block, int id) {
    return block && block->gco_data && id >= 0 && id < block->num_ents;
}

// The texture file and channel of an attribute row; false when it is not a
// texture attribute with a path.
bool texture_row(const gco_attribute& a, const char** path, const char** channel) {
    if (a.key != KEY_TEXTURE_FILE || a.value_type != 't' || a.num_values < 1 || !a.values || !a.values[0].t)
        return false;
    *path = a.values[0].t;
    *channel = (a.num_values == 2 && a.values[1].t) ? a.values[1].t : "diffuse";
    return true;
}

char* new_string(const std::string& text) { return strdup(text.c_str()); }

// ============================================================ resolving

char* resolve_parts(const char* path, const PathParts& parts) {
    if (!parts.has_extension) return nullptr;
    const std::string bare = parts.base + "." + parts.extension;
    const std::string stored = parts.has_directory ? parts.directory + "/" + bare : bare;
    if (file_exists(stored.c_str())) return new_string(stored);
    if (file_exists(path)) return new_string(path);
    if (file_exists(bare.c_str())) return new_string(bare);
    return nullptr;
}

// ====================================================== images of shapes

struct ChannelUse {
    const char* name;   // channel name
    int type;           // JT texture type
    int mode;           // texture mode value
};

constexpr ChannelUse kChannels[] = {
    {"diffuse", 2, 2}, {"transparency", 2, 6}, {"normal", 4, 6},
    {"emissive", 2, 6}, {"ambient", 2, 6}, {"specular", 13, 5},
};

const ChannelUse* channel_use(const char* name) {
    for (const ChannelUse& c : kChannels)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

// The toolkit's image description of file, or null when the file is not an
// image that decodes whole.
JtkTexImageDescription* image_description(const std::string& file) {
    std::string why;
    if (!os_image_file_decodes(file.c_str(), &why)) {
        log_info("Texture image %s not used: %s\n", file.c_str(), why.c_str());
        return nullptr;
    }
    return JtkEntityFactory::createTexImageDescription(JtkString(file));
}

}  // namespace

char* resolve_texture_file(const char* path) {
    if (!path) return nullptr;
    return resolve_parts(path, split_path_parts(path));
}

char* get_texture_file_for_channel(const gco_block* block, int id, const char* channel) {
    if (!valid_entity(block, id) || !channel) return nullptr;
    const gco_attribute_list* list = block->gco_data[id].attributes;
    for (int i = 0; list && list->attributes && i < list->num_attributes; ++i) {
        const char* path = nullptr;
        const char* row_channel = nullptr;
        if (!texture_row(list->attributes[i], &path, &row_channel)) continue;
        if (std::strcmp(row_channel, channel) != 0) continue;
        const PathParts parts = split_path_parts(path);
        if (parts.base.empty()) {
            log_debug("Texture file [%s] - no file name\n", "NULL");
            return nullptr;
        }
        if (!parts.has_extension) {
            log_debug("Texture file [%s] - no file extension\n", parts.base.c_str());
            return nullptr;
        }
        return resolve_parts(path, parts);
    }
    return nullptr;
}

int add_fsol_texture_images(gco_block* block, int id, JtkShape* shape) {
    if (!valid_entity(block, id) || !shape) return 0;
    const gco_attribute_list* list = block->gco_data[id].attributes;
    int channel = 0;
    for (int i = 0; list && list->attributes && i < list->num_attributes; ++i) {
        const char* path = nullptr;
        const char* channel_name = nullptr;
        if (!texture_row(list->attributes[i], &path, &channel_name)) continue;
        if (file_exists(path) && run_options.pdn24_images) {
            log_info("Convert PDN-24 : %s\n", path);
            convert_png_to_24bit(path);
        }
        char* resolved_text = resolve_texture_file(path);
        if (!resolved_text) continue;
        const std::string resolved = resolved_text;
        std::free(resolved_text);
        log_info("Adding Texture Image File : %s\n", resolved.c_str());
        const ChannelUse* use = channel_use(channel_name);
        if (!use) {
            log_info("Text Map of unexpected type - %s\n", channel_name);
            continue;
        }
        JtkTexImage* image = JtkEntityFactory::createTexImage(use->type);
        if (!image) continue;
        log_info("Generate Image Description for [%s]\n", resolved.c_str());
        JtkTexImageDescription* description = image_description(resolved);
        if (!description) {
            log_error("Unable to add image \"%s\" to JT Shape\n", resolved.c_str());
            // A JPEG or PNG of the same name beside it may stand in.
            const PathParts parts = split_path_parts(resolved);
            if (!parts.has_directory) continue;
            std::string other = parts.directory + "/" + parts.base + ".jpg";
            if (!file_exists(other.c_str())) other = parts.directory + "/" + parts.base + ".png";
            if (!file_exists(other.c_str())) continue;
            description = image_description(other);
            if (!description) {
                log_error("Unable to add image \"%s\" to JT Shape\n", resolved.c_str());
                continue;
            }
        }
        image->setChannel(channel);
        image->setImageDescription(description);
        image->setMode(use->mode);
        shape->addTexImage(image);
        ++channel;
    }
    return channel;
}

// ============================================================ PNG rewrite

int convert_png_to_24bit(const char* path) {
    if (!path || !file_exists(path)) return 0;
    const size_t length = std::strlen(path);
    if (length <= 4 || strcasecmp(path + length - 4, ".png") != 0) return 1;
    char* temp = make_temp_file_name("temp_image_file_png_png", "png");
    char* backup = make_temp_file_name("temp_image_backup_png", "png");
    if (!temp || !backup) {
        std::free(temp);
        std::free(backup);
        return 0;
    }
    // The converted image goes to a temporary file of its own first, so that
    // a failed conversion leaves the texture as it was.
    std::string why;
    if (!convert_image_file_exclusive(path, temp, "image/png", &why) || !file_exists(temp)) {
        log_debug("Texture image %s not converted: %s\n", path, why.c_str());
        std::free(temp);
        std::free(backup);
        return 0;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::perms permissions = fs::status(path, error).permissions();
    const bool has_permissions = !error;
    if (os_copy_file_exclusive(path, backup, &why)) {
        std::remove(path);
        if (move_file_by_shell(temp, path) && has_permissions) fs::permissions(path, permissions, error);
        if (!file_exists(path)) copy_file_by_shell(backup, path);
        std::remove(backup);
    } else {
        log_debug("Texture image %s not converted: %s\n", path, why.c_str());
    }
    if (file_exists(temp)) std::remove(temp);
    std::free(temp);
    std::free(backup);
    return 0;
}
