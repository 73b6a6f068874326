// libFuzzer target for the model reader: any bytes must leave the model
// either well formed or empty, never touching memory outside its arrays.
#include <cstdint>
#include <cstdlib>

#include "engine/graphics/XbmModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    me_CXBM model;
    if (model.ReadBody(data, size)) {
        for (int o = 0; o < model.nObject; ++o) {
            const me_SXBMObject& obj = model.Object[o];
            if (obj.nUnique < 0 || obj.nUnique > kXbmMaxUnique || obj.nIndex % 3 != 0) {
                abort();
            }
            float sum = 0;
            for (int i = 0; i < obj.nIndex; ++i) {
                if (obj.indices[i] >= obj.nUnique) {
                    abort();
                }
                sum += obj.texCoords[obj.indices[i] * 2];
            }
            for (int64_t i = 0; i < int64_t(model.nFrame) * obj.nUnique * 3; ++i) {
                sum += obj.positions[i];
            }
            volatile float keep = sum;
            (void)keep;
        }
    } else if (model.nObject != 0 || model.Object != nullptr) {
        abort();
    }
    return 0;
}
