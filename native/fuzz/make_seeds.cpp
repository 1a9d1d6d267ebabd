// make_seeds DIRECTORY MODULE...: the fuzzers' seed corpus, made at build
// time. DIRECTORY/module gets each module file as it is (the shipped
// translations and the fixtures the cross build made) and the modules that
// lib/module_builder/module_builder.h makes; DIRECTORY/template gets dialog 1 of
// each module that the reader passes, as the template reader's seeds.
#include <cstdio>
#include <string>
#include <vector>

#include "module_builder.h"
#include "module_reader.h"

namespace {

bool ReadFile(const char* path, std::string& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    bytes.clear();
    char buffer[65536];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, read);
    std::fclose(file);
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

int seeds = 0;

bool AddSeeds(const std::string& directory, const std::string& bytes) {
    const std::string name = "seed" + std::to_string(seeds++);
    if (!WriteFile(directory + "/module/" + name, bytes)) return false;
    TModuleResources resources;
    if (CheckLanguageModule(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                            nullptr, &resources))
        return WriteFile(directory + "/template/" + name, bytes.substr(resources.dialogOffset, resources.dialogSize));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_seeds DIRECTORY MODULE...\n");
        return 2;
    }
    const std::string directory = argv[1];
    bool made = true;
    for (int i = 2; i < argc; ++i) {
        std::string bytes;
        if (!ReadFile(argv[i], bytes) || bytes.size() > 64 * 1024) continue;
        made = AddSeeds(directory, bytes) && made;
    }
    // The modules the fixtures hold come in as files; these are made here only:
    // a sound module, and a bitmap static beside a bitmap named by one
    // character, which a name of no characters would make the platform load.
    made = AddSeeds(directory, BuildModule(SoundTranslation()).bytes) && made;
    std::vector<TResource> picture = SoundTranslation();
    picture[0].data = MakeDialog({{11, 0x0082, u"", kStaticBitmap}});
    picture.push_back({2, 0, u"A", 1033, std::string(40, '\0')});
    made = AddSeeds(directory, BuildModule(picture).bytes) && made;
    std::printf("%d seeds in %s\n", seeds, directory.c_str());
    return made ? 0 : 1;
}
