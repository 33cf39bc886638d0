// Open CASCADE side of the kernel layer: what the layer hands to the Open
// CASCADE algorithms it runs. Internal to src/platform/pk/ and included only
// by its .cpp files, so that no Open CASCADE header reaches a public header.
//
// Every algorithm the layer runs is given a progress range started from an
// AbortProgress indicator:
//
//   Handle(pk_layer::AbortProgress) progress = new pk_layer::AbortProgress();
//   algorithm.Perform(progress->Start());
//   if (pk_layer::abort_requested()) return KI_aborted;
//
// The indicator tells the algorithm to break once KABORT has been called
// during the call.
#ifndef KW_PLATFORM_PK_PK_OCCT_H
#define KW_PLATFORM_PK_PK_OCCT_H

#include <Message_ProgressIndicator.hxx>

namespace pk_layer {

// Whether KABORT asked the operation under way to stop.
bool abort_requested();

// The progress indicator of the layer's algorithms: no display, and a user
// break while an abort is requested.
class AbortProgress : public Message_ProgressIndicator {
protected:
    Standard_Boolean UserBreak() override;
    void Show(const Message_ProgressScope& scope, const Standard_Boolean force) override;
};

}  // namespace pk_layer

#endif
