/*
 * Stores the identity and member lists of a contact surface at construction.
 */
#include "fem_kernel/elements/mechanicalContact/Surface.h"

#include <utility>

// The vectors are copied, so later changes to the caller's lists do not reach the surface.
Surface::Surface(int id, std::string surface_name, const std::vector<Node*>& surface_nodes,
                 const std::vector<ElementBasis*>& surface_elements, const std::vector<int>& surface_face_ids)
    : ID(id),
      name(std::move(surface_name)),
      nodes(surface_nodes),
      elements(surface_elements),
      face_ids(surface_face_ids) {}
