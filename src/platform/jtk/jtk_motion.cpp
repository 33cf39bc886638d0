// Motion exporter (see jtk_motion.h).
#include "platform/jtk/jtk_motion.h"

#include <utility>

namespace {

// Appends a JtkMotionCall to calls_ for each accepted call on the exporter, which makes the vector
// an ordered log that numFrameSets counts from. The setters answer 1 once the call is stored; a
// refused argument gives 0 and leaves the log as it was. exportMotion stores its call too,
// although it answers 0.
JtkMotionCall makeCall(JtkMotionCall::Kind kind, std::string text, JtkHierarchy* node) {
  JtkMotionCall call;
  call.kind = kind;
  call.text = std::move(text);
  call.node = node;
  call.mode = 0;
  return call;
}

}  // namespace

int JtkMotionExporter::setRoot(JtkHierarchy* root) {
  calls_.push_back(makeCall(JtkMotionCall::ROOT, std::string(), root));
  return 1;
}

int JtkMotionExporter::setOutputLocation(const JtkString& dir) {
  calls_.push_back(makeCall(JtkMotionCall::OUTPUT_LOCATION, dir.str(), nullptr));
  return 1;
}

int JtkMotionExporter::setMotionName(const JtkString& name) {
  calls_.push_back(makeCall(JtkMotionCall::NAME, name.str(), nullptr));
  return 1;
}

int JtkMotionExporter::setNode(JtkHierarchy* node) {
  if (!node) return 0;
  calls_.push_back(makeCall(JtkMotionCall::NODE, std::string(), node));
  return 1;
}

int JtkMotionExporter::setFrames(JtkHierarchy* node, JtkTransform** frames, int count) {
  if (!node || count < 0 || (count > 0 && !frames)) return 0;
  JtkMotionCall call = makeCall(JtkMotionCall::FRAMES, std::string(), node);
  // Copies the pointers only, so the transforms stay shared with the caller. A count of 0 with
  // null frames passes the check above and logs an empty set.
  call.frames.assign(frames, frames + count);
  calls_.push_back(std::move(call));
  return 1;
}

int JtkMotionExporter::exportMotion(int mode, const JtkString& path) {
  JtkMotionCall call = makeCall(JtkMotionCall::EXPORT, path.str(), nullptr);
  call.mode = mode;
  calls_.push_back(std::move(call));
  return 0;
}

int JtkMotionExporter::numFrameSets() const {
  int n = 0;
  for (const JtkMotionCall& call : calls_)
    if (call.kind == JtkMotionCall::FRAMES) ++n;
  return n;
}
