#pragma once

// Kind tests over long listings. A cast from the object base down an item
// hierarchy with several bases costs hundreds of instructions, and whether
// it succeeds depends on the object's dynamic type alone; a listing holds
// one or two kinds, so each test remembers, per thread, the last type it
// failed for and answers that one without casting again.

#include <typeinfo>

#include "platform/foundation/Object.h"

template <class T>
const T* VLKindCastUnlessKnownOther(const pf::Object* object) {
    thread_local const std::type_info* knownOther = nullptr;
    if (!object) return nullptr;
    const std::type_info* type = &typeid(*object);
    if (type == knownOther) return nullptr;
    const T* cast = dynamic_cast<const T*>(object);
    if (!cast) knownOther = type;
    return cast;
}
