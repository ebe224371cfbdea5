// make_limit_image KIND PATH: writes a small file of an image at the image program's pixel
// limit (LimitImageMaker), for the memory report.
#include "LimitImageMaker.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: make_limit_image KIND PATH (kinds:";
        for (const std::string& kind : ImagePipelineTools::LimitImageMaker::kinds())
            std::cerr << " " << kind;
        std::cerr << ")\n";
        return 2;
    }
    if (!ImagePipelineTools::LimitImageMaker::write(argv[1], argv[2]))
    {
        std::cerr << "make_limit_image: cannot write " << argv[1] << " to " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
