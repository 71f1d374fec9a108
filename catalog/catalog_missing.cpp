// The catalogue in a build without SQLite: the option stays, and says why it does nothing.
#include <cstdio>

#include "catalog/catalog.h"

namespace pcgdump {

int run_catalog(const CatalogRequest& /*request*/)
{
    (void)std::fprintf(stderr, "pcgdump: --catalog: this pcgdump was built without SQLite\n");
    return 1;
}

}  // namespace pcgdump
