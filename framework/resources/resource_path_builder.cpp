/*
 * Joins a name to the packaged data folder current at the call.
 */
#include "framework/resources/resource_path_builder.h"

#include "engine/platform/data_paths.h"

std::string ResourcePathBuilder::GetStreamingUrl(std::string_view name) {
  return engine::DataPaths::Current().packaged.string() + "/" + std::string(name);
}
