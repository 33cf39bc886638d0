// Motion data: the kinematic frames of JT nodes, kept per motion for the
// whole process until the export driver's motion step hands them to the JT
// toolkit's motion exporter.
//
// While the product-structure writer builds the JT nodes it records one frame
// for every motion attribute of a node (key 44445, 13 doubles: the frame id,
// then the placement row by row) with MotionList::addInstance. The list keeps
// motions in order of first use; a motion keeps its nodes (instances) in order
// of first use, keyed by the GCO id the node was made from; an instance keeps
// its frames in the order recorded, neither sorted nor checked for repeated
// ids. After the JT structure is complete the motion step exports the list
// one motion at a time (exportDefinition, the exporter's export call,
// finishDefinition) and deletes it; the next instance() call starts a new,
// empty list. When no export takes place in a run the frames stay for the
// next run of the process.
//
// The JT nodes and transforms belong to the toolkit; the list only points at
// them.
#ifndef KW_JT_MOTION_DATA_H
#define KW_JT_MOTION_DATA_H

#include <cstdint>
#include <string>
#include <vector>

class JtkHierarchy;
class JtkTransform;
class JtkMotionExporter;

struct MotionFrame {
    int32_t id;               // frame id from the motion attribute
    JtkTransform* transform;  // the frame's placement; toolkit object, never null

    void print() const;       // the id and the 16 transform elements at debug level
};

struct MotionInstance {
    JtkHierarchy* node;               // the JT node being moved; toolkit object
    int32_t gco_id;                   // GCO id of the entity the node was made from
    std::vector<MotionFrame> frames;  // in the order recorded

    void addFrame(int32_t frame_id, JtkTransform* transform);
    // The frame transforms in order to the exporter's node and frame calls;
    // nothing for an instance without frames.
    void exportFrames(JtkMotionExporter* exporter) const;
    // The node to the exporter's node call again after the export.
    void finishNode(JtkMotionExporter* exporter) const;
    void print() const;
};

struct MotionDefinition {
    std::string name;                         // the motion name (attribute name)
    std::vector<MotionInstance> instances;    // in order of first use

    // The instance made for gco_id, or null.
    MotionInstance* findInstance(int32_t gco_id);
    // Appends a frame to the instance of gco_id, made for node when new.
    void addFrame(int32_t gco_id, JtkHierarchy* node, int32_t frame_id, JtkTransform* transform);
    void exportFrames(JtkMotionExporter* exporter) const;
    void finishNodes(JtkMotionExporter* exporter) const;
    void print() const;
};

class MotionList {
public:
    // The process's list, made empty at the first call (and after deleteInstance).
    static MotionList* instance();
    // Deletes the process's list with everything in it (the toolkit objects
    // stay with the toolkit).
    static void deleteInstance();

    // Records one frame of motion name for the node made from gco_id. 0; -1
    // (nothing recorded) for a null name or transform.
    int addInstance(const char* name, int32_t gco_id, JtkHierarchy* node, int32_t frame_id,
                    JtkTransform* transform);
    int count() const { return static_cast<int>(definitions.size()); }
    // INFO "%d Motion Definitions Found ...", then every definition, instance
    // and frame at debug level.
    void print() const;
    // The two walks of the motion step for definition index (from 0): the
    // name and every instance's frames, then after the export the name and
    // every instance's node once more. An index outside the list does nothing.
    void exportDefinition(JtkMotionExporter* exporter, int index) const;
    void finishDefinition(JtkMotionExporter* exporter, int index) const;
    // The definition at index (from 0), or null.
    const MotionDefinition* definition(int index) const;

    // Position of the first definition named name; -1 when none.
    int findDefinition(const char* name) const;
    // Appends a definition with a copy of name; its position.
    int addDefinition(const char* name);
    // Adds the frame to the definition at position; a position outside the
    // list is reported on the console ("Motion %d not found ...") and
    // nothing is recorded.
    void addToDefinition(int position, int32_t gco_id, JtkHierarchy* node, int32_t frame_id,
                         JtkTransform* transform);
    // Drops every definition.
    void clear() { definitions.clear(); }

private:
    MotionList() = default;
    std::vector<MotionDefinition> definitions;   // in order of first use
};

#endif
