// The motion exporter of the JT toolkit layer: motions (kinematic frames of
// nodes) handed over under a motion name, node by node, then exported.
//
// The JT files this layer writes have no element for motion, so an export
// writes nothing and answers 0; the exporter keeps every call it was given,
// in order, so that nothing handed over is lost and a caller can see what
// would have been written.
#ifndef KW_PLATFORM_JTK_JTK_MOTION_H
#define KW_PLATFORM_JTK_JTK_MOTION_H

#include <string>
#include <vector>

#include "platform/jtk/jtk_entity.h"
#include "platform/jtk/jtk_string.h"

class JtkHierarchy;

// One call made on a motion exporter.
struct JtkMotionCall {
  enum Kind { ROOT, OUTPUT_LOCATION, NAME, NODE, FRAMES, EXPORT };
  Kind kind;                           // which operation was called
  std::string text;                    // NAME the motion name, OUTPUT_LOCATION the directory, EXPORT the path
  JtkHierarchy* node;                  // ROOT, NODE and FRAMES: the node; else null
  std::vector<JtkTransform*> frames;   // FRAMES: the frame transforms in the order given
  int mode;                            // EXPORT: the mode argument; else 0
};

class JtkMotionExporter : public JtkEntity {
 public:
  JtkMotionExporter() : JtkEntity(JtkMOTIONEXPORTER) {}
  int setRoot(JtkHierarchy* root);
  int setOutputLocation(const JtkString& dir);
  int setMotionName(const JtkString& name);
  int setNode(JtkHierarchy* node);                                // 0 for a null node
  int setFrames(JtkHierarchy* node, JtkTransform** frames, int count);  // 0 for a null node, a negative count or null frames
  // Writes the motion named last; always 0 here (nothing is written, see above).
  int exportMotion(int mode, const JtkString& path);

  const std::vector<JtkMotionCall>& calls() const { return calls_; }   // every accepted call, in order
  int numFrameSets() const;                                            // FRAMES calls accepted

 private:
  std::vector<JtkMotionCall> calls_;
};

#endif
