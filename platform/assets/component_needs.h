#pragma once
// What a component kind needs beside it, declared in its Reflect with its fields and checked by the
// loader with the fields' own rules (fields.h): a fault stops the load naming the file, the object
// and the missing part, instead of a null at the first frame that uses it.
//
//   void AIVisitor::Reflect(platform::FieldVisitor& v)
//   {
//       platform::NeedsOnObject<platform::NavMeshAgent>(v, *this); // walks with its object's agent
//       Field(v, "PathfindingTarget", PathfindingTarget, platform::Required); // a part it needs
//       ...
//   }
//
// The parts a component needs below its object are its reference fields, declared `Required`;
// a kind that works for the whole scene declares `SceneOnly` (ComponentRegistry::Add).

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"

#include <string_view>

namespace platform
{

/// Declares that `self`'s own object must carry components of the types `C...` beside it.
template <class... C> void NeedsOnObject(FieldVisitor& v, Component& self)
{
    static constexpr std::string_view Names[] = {C::TypeName...};
    v.Needs("", FieldNeeds{true, Names}, FieldTarget{&self.GetGameObject(), nullptr, nullptr});
}

} // namespace platform
