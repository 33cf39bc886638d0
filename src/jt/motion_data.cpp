// Motion data (see the header).
#include "jt/motion_data.h"

#include <cstring>

#include "base/message_log.h"
#include "platform/jtk/jtk_entity_factory.h"

namespace {

// Owns the one list of the process: null until instance() makes it and null again after
// deleteInstance(). Frames recorded through addInstance are filed below it by motion name, then by
// GCO id, and the export walks go down the same levels, passing each motion's name to the exporter
// before its nodes.
MotionList* process_motion_list = nullptr;

JtkString motion_name(const std::string& name) { return JtkString(name); }

}  // namespace

// ---- Frames and instances ----

void MotionFrame::print() const {
    log_debug("        Frame ID '%d' Elements are:\n", id);
    float elements[16];
    // Fills all 16 floats in one call; element row * 4 + column is then printed, so row 2 shows
    // elements 8 to 11.
    transform->getTElements(elements);
    for (int row = 0; row < 4; ++row)
        log_debug("          %f %f %f %f\n", elements[row * 4], elements[row * 4 + 1], elements[row * 4 + 2],
                  elements[row * 4 + 3]);
}

void MotionInstance::addFrame(int32_t frame_id, JtkTransform* transform) {
    frames.push_back(MotionFrame{frame_id, transform});
}

void MotionInstance::exportFrames(JtkMotionExporter* exporter) const {
    // Returning before setNode keeps an instance without frames from changing the exporter's
    // current node.
    if (frames.empty()) return;
    // The exporter takes a plain array of transform pointers, while each stored frame pairs its
    // pointer with an id, so the pointers are gathered first. The ids are not passed on; the order
    // recorded is all the exporter sees of the sequence.
    std::vector<JtkTransform*> transforms;
    transforms.reserve(frames.size());
    for (const MotionFrame& frame : frames) transforms.push_back(frame.transform);
    exporter->setNode(node);
    exporter->setFrames(node, transforms.data(), static_cast<int>(transforms.size()));
}

void MotionInstance::finishNode(JtkMotionExporter* exporter) const { exporter->setNode(node); }

void MotionInstance::print() const {
    log_debug("    Motion Instance for GCO ID '%d' ...\n", gco_id);
    log_debug("      There are '%d' Frames\n", static_cast<int>(frames.size()));
    for (const MotionFrame& frame : frames) frame.print();
}

// ---- Definitions ----

MotionInstance* MotionDefinition::findInstance(int32_t gco_id) {
    for (MotionInstance& instance : instances)
        if (instance.gco_id == gco_id) return &instance;
    return nullptr;
}

// The node matters only when the instance is new. A later call with the same gco_id keeps the node
// stored first, whatever node it passes.
void MotionDefinition::addFrame(int32_t gco_id, JtkHierarchy* node, int32_t frame_id, JtkTransform* transform) {
    MotionInstance* instance = findInstance(gco_id);
    if (!instance) {
        instances.push_back(MotionInstance{node, gco_id, {}});
        // Taken after push_back because growing the vector can move its elements; for the same
        // reason a pointer from findInstance must not be kept across an addFrame that adds an
        // instance.
        instance = &instances.back();
    }
    instance->addFrame(frame_id, transform);
}

void MotionDefinition::exportFrames(JtkMotionExporter* exporter) const {
    for (const MotionInstance& instance : instances) instance.exportFrames(exporter);
}

void MotionDefinition::finishNodes(JtkMotionExporter* exporter) const {
    for (const MotionInstance& instance : instances) instance.finishNode(exporter);
}

void MotionDefinition::print() const {
    log_debug("  Motion Definitions For '%s' ...\n", name.c_str());
    log_debug("    There are '%d' Instances\n", static_cast<int>(instances.size()));
    for (const MotionInstance& instance : instances) instance.print();
}

// ---- The list ----

MotionList* MotionList::instance() {
    if (!process_motion_list) process_motion_list = new MotionList;
    return process_motion_list;
}

void MotionList::deleteInstance() {
    delete process_motion_list;
    // instance() tests this pointer, so without the reset it would hand out the deleted list.
    // Pointers obtained earlier from instance() or definition() are invalid from here on.
    process_motion_list = nullptr;
}

int MotionList::addInstance(const char* name, int32_t gco_id, JtkHierarchy* node, int32_t frame_id,
                            JtkTransform* transform) {
    // Tested before the name is looked up, so a refused call leaves no empty definition behind.
    if (!name || !transform) return -1;
    int position = findDefinition(name);
    // A new motion goes to the end: with two motions stored, an unknown name gets position 2.
    if (position < 0) position = addDefinition(name);
    addToDefinition(position, gco_id, node, frame_id, transform);
    return 0;
}

void MotionList::print() const {
    log_info("%d Motion Definitions Found ...\n", count());
    for (const MotionDefinition& definition : definitions) definition.print();
}

const MotionDefinition* MotionList::definition(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    // Points into the vector, so it holds only until a definition is added or the list is cleared
    // or deleted.
    return &definitions[static_cast<size_t>(index)];
}

void MotionList::exportDefinition(JtkMotionExporter* exporter, int index) const {
    const MotionDefinition* motion = definition(index);
    if (!motion || !exporter) return;
    exporter->setMotionName(motion_name(motion->name));
    motion->exportFrames(exporter);
}

void MotionList::finishDefinition(JtkMotionExporter* exporter, int index) const {
    const MotionDefinition* motion = definition(index);
    if (!motion || !exporter) return;
    // The motion is named again because other motions may have been named on the same exporter
    // since the first walk.
    exporter->setMotionName(motion_name(motion->name));
    motion->finishNodes(exporter);
}

int MotionList::findDefinition(const char* name) const {
    if (!name) return -1;
    // The comparison is exact, so names that differ only in letter case are separate motions.
    for (size_t i = 0; i < definitions.size(); ++i)
        if (definitions[i].name == name) return static_cast<int>(i);
    return -1;
}

int MotionList::addDefinition(const char* name) {
    // Does not look for an equal name; addInstance searches first, which keeps names unique on
    // that path. A null name is stored as an empty one.
    definitions.push_back(MotionDefinition{name ? name : "", {}});
    return count() - 1;
}

void MotionList::addToDefinition(int position, int32_t gco_id, JtkHierarchy* node, int32_t frame_id,
                                 JtkTransform* transform) {
    if (position < 0 || position >= count()) {
        screen_print("Motion %d not found ...\n", position);
        return;
    }
    definitions[static_cast<size_t>(position)].addFrame(gco_id, node, frame_id, transform);
}
