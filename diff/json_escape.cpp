#include "diff/json_escape.h"

#include "json/json_writer.h"
#include "output/out.h"

namespace pcgdump {

// Each string goes through the JSON writer's staging buffer on its own, handed to the output
// layer before the comparison's next piece, so that the two keep their order.

void diff_json_bytes(const std::uint8_t* bytes, std::size_t length)
{
    json_begin();
    json_bytes_text(bytes, length);
    json_flush();
}

void diff_json_text(const char* text)
{
    if (text == nullptr) {
        out_printf("null");
        return;
    }
    json_begin();
    json_text(text);
    json_flush();
}

void diff_json_path(const char* path)
{
    json_begin();
    json_path_text(path);
    json_flush();
}

}  // namespace pcgdump
