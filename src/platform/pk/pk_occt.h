// Open CASCADE side of the kernel layer: what the layer hands to the Open
// CASCADE algorithms it runs. Internal to src/platform/pk/ and included only
// by its .cpp files, so that no Open CASCADE header reaches a public header.
//
// Every algorithm the layer runs is given a progress range started from an
// AbortProgress indicator:
//
//   Handle(pk_layer::AbortProgress) progress = new pk_layer::AbortProgress();
//   algorithm.Perform(progress->Start());
//   if (int code = pk_layer::stop_requested()) return code;
//
// The indicator tells the algorithm to break once KABORT has been called
// during the call, or once the call has run past its time budget
// (pk_layer_set_time_budget): the budget starts with the call's first
// indicator or first stop_requested(), and an algorithm that takes no
// indicator is stopped between its steps, where the layer asks
// stop_requested() itself.
#ifndef KW_PLATFORM_PK_PK_OCCT_H
#define KW_PLATFORM_PK_PK_OCCT_H

#include <Message_ProgressIndicator.hxx>

namespace pk_layer {

// Whether the operation under way must stop: KI_aborted when KABORT asked
// for it, KI_over_time_budget when the call has run past its time budget,
// else 0. The first ask in a call starts its budget.
int stop_requested();

// The progress indicator of the layer's algorithms: no display, and a user
// break once the operation must stop. Making one starts the call's budget.
class AbortProgress : public Message_ProgressIndicator {
public:
    AbortProgress() { stop_requested(); }

protected:
    Standard_Boolean UserBreak() override;
    void Show(const Message_ProgressScope& scope, const Standard_Boolean force) override;
};

}  // namespace pk_layer

#endif
