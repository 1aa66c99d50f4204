#pragma once

#include <memory>

// Base of every reference-counted object that a Value can hold (dictionaries, collections,
// memory blocks, folder items, records). Values compare such objects by identity.
class Object
{
public:
    Object() = default;
    virtual ~Object();
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;
};

using ObjectRef = std::shared_ptr<Object>;
