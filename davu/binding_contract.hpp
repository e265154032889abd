// The contract check's table (davu/binding_contract.cpp): every entry point the handlers and
// their peers rely on, by name and address.
#pragma once

#include <cstddef>

namespace kez::binding {

struct ContractEntry {
    const char *name;
    void (*address)();
};

extern const ContractEntry contract[];
extern const size_t contract_size;

}  // namespace kez::binding
