// Test-only writer of CATIA V4 assembly files (see the header for the layout).
#include "support/catia_assembly_writer.h"

#include "support/catia_model_writer.h"

namespace {

class StreamWriter {
public:
    // Starts an entity and gives its key; the name token at the current end.
    int entity(const std::string& name) {
        offsets_.push_back(bytes_.size());
        bytes_.push_back(25);
        bytes_.push_back(0);
        bytes_.push_back(0);
        be16(static_cast<int>(name.size()));
        text(name);
        return static_cast<int>(offsets_.size());   // keys 1, 2, ...
    }
    void separator() { bytes_.push_back(27); }
    void opening() {
        bytes_.push_back(28);
        bytes_.push_back(27);
    }
    // 28 25 0 0 L16 text; gives the offset of the L16.
    size_t text_value(const std::string& value) {
        bytes_.push_back(28);
        bytes_.push_back(25);
        bytes_.push_back(0);
        bytes_.push_back(0);
        const size_t at = bytes_.size();
        be16(static_cast<int>(value.size()));
        text(value);
        return at;
    }
    void reference(int key) {
        bytes_.push_back(28);
        bytes_.push_back(34);
        unsigned char k[4];
        writer_store_be32(k, key);
        bytes_.insert(bytes_.end(), k, k + 4);
    }
    // 23 0 0 L16 and the values of 9 bytes (a tag byte and an IEEE double);
    // gives the offset of the L16.
    size_t value_list(const double* values, int count) {
        bytes_.push_back(23);
        bytes_.push_back(0);
        bytes_.push_back(0);
        const size_t at = bytes_.size();
        be16(count);
        for (int i = 0; i < count; ++i) {
            bytes_.push_back(1);
            unsigned char d[8];
            writer_encode_ieee(values[i], d);
            bytes_.insert(bytes_.end(), d, d + 8);
        }
        return at;
    }
    void be16(int value) {
        unsigned char v[2];
        writer_store_be16(v, value);
        bytes_.insert(bytes_.end(), v, v + 2);
    }
    void text(const std::string& value) { bytes_.insert(bytes_.end(), value.begin(), value.end()); }

    std::vector<unsigned char> bytes_;
    std::vector<size_t> offsets_;   // per key - 1: the entity's offset in the stream
};

}  // namespace

std::vector<unsigned char> write_catia_assembly(const CatiaAssemblyFile& file, CatiaAssemblyLayout* layout) {
    StreamWriter s;
    CatiaAssemblyLayout where;
    std::vector<size_t> values, instances, locations;   // stream offsets, made file offsets at the end
    if (file.occurrences.empty() && !file.part_model.empty()) {
        // Product: its name L16 at 4 bytes after the end of the name.
        s.entity("product");
        s.text_value(file.part_product);
        // DS_ExternalLocation of form 1: the file name's L16 12 bytes after the name.
        const int location = s.entity("DS_ExternalLocation");
        s.text_value("L1");
        s.text_value(file.part_model);
        s.entity("shape_representation");
        s.separator();
        s.reference(location);
    }
    for (const CatiaAssemblyOccurrence& o : file.occurrences) {
        const int transformation = s.entity("transformation");
        s.opening();
        s.text_value("TR");
        s.separator();
        s.separator();
        values.push_back(s.value_list(o.rows.data(), o.value_count));
        const int rrwt = s.entity("representation_relationship_with_transformation");
        s.separator();
        s.reference(transformation);
        s.reference(transformation);
        s.reference(transformation);
        const int product = s.entity("product");
        s.separator();
        s.text_value(o.product_name);
        const int formation = s.entity("product_definition_formation_with_specified_source");
        s.separator();
        s.reference(product);
        // The location text: 33 bytes, the file name, ';', the code, ':' and
        // six more bytes (the name must end before the text's length from
        // the end of the entity's name).
        const int location = s.entity("DS_ExternalLocation");
        const std::string text = std::string(33, 'x') + o.file_name + ";" + o.code + ":" + "......";
        locations.push_back(s.text_value(text));
        const int pdwad = s.entity("product_definition_with_associated_documents");
        s.separator();
        s.text_value("PD");
        s.reference(formation);
        s.reference(location);
        const int nauo = s.entity("next_assembly_usage_occurrence");
        s.separator();
        s.text_value("NAUO");
        instances.push_back(s.text_value(o.instance_name));
        s.reference(product);
        s.reference(pdwad);
        s.entity("context_dependent_shape_representation");
        s.separator();
        s.reference(rrwt);
        s.reference(nauo);
    }
    if (file.shape_part_end) s.entity("shape_part");

    const size_t n1 = file.code.size();
    const size_t n2 = 16, n3 = 8;
    const size_t base = 56 + n1 + n2 + n3;
    const size_t stream = base + 61;
    std::vector<unsigned char> out(stream, 0);
    writer_store_be32(&out[32], static_cast<int64_t>(n1));
    writer_store_be32(&out[36], static_cast<int64_t>(n2));
    writer_store_be32(&out[40], static_cast<int64_t>(n3));
    std::copy(file.code.begin(), file.code.end(), out.begin() + 56);
    const std::string kind = "CATMPMAss";
    std::copy(kind.begin(), kind.end(), out.begin() + 56 + static_cast<long>(n1));
    const size_t e = s.bytes_.size() + 45;   // the stream ends at B + E + 16
    writer_store_be32(&out[base + 24], static_cast<int64_t>(e));
    out.insert(out.end(), s.bytes_.begin(), s.bytes_.end());
    where.base = base;
    where.e_offset = base + 24;
    where.directory = out.size();
    for (size_t k = 0; k < s.offsets_.size(); ++k) {
        unsigned char entry[16] = {};
        writer_store_be32(entry, static_cast<int64_t>(k + 1));
        writer_store_be32(entry + 4, static_cast<int64_t>(stream + s.offsets_[k] - base));
        out.insert(out.end(), entry, entry + 16);
    }
    for (size_t v : values) where.values.push_back(stream + v);
    for (size_t v : instances) where.instance_length.push_back(stream + v);
    for (size_t v : locations) where.location_length.push_back(stream + v);
    if (layout) *layout = where;
    return out;
}
