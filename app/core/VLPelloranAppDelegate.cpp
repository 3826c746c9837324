#include "app/core/VLPelloranAppDelegate.h"

#include "app/core/VLObjectModel.h"

VLPelloranAppDelegate::VLPelloranAppDelegate(ModelFactory modelFactory)
    : modelFactory_(modelFactory ? std::move(modelFactory) : ModelFactory(VLCreateObjectModel)) {}

VLPelloranAppDelegate::~VLPelloranAppDelegate() = default;
