/*
 * Keeps the list key in step with the document key; setting the current document again leaves
 * cdDocumList as it stands.
 */
#include "views/glb_rec.h"

namespace views {

void TGlbRec::SetcdDocum(int Value)
{
    if (Value == cdDocum)
        return;
    cdDocum = Value;
    cdDocumList = Value;
}

} // namespace views
