#include "fem_kernel/elements/mechanicalContact/ContactInteraction.h"

#include <utility>

ContactInteraction::ContactInteraction(int id, std::string normal_behaviour, std::string tangential_behaviour,
                                       std::string normal_enforcement, const std::vector<double>& penalty_parameters)
    : ID(id),
      normal(std::move(normal_behaviour)),
      tangential(std::move(tangential_behaviour)),
      enforcement(std::move(normal_enforcement)),
      penalty(penalty_parameters) {}
