# The fuzz targets, in one list that the fuzz build (fuzz/CMakeLists.txt), the tests' replays of
# the regression corpus (tests/CMakeLists.txt) and fuzz/run_fuzzers.sh (through the list the fuzz
# build writes) all read. Each entry is NAME:CORPUS: the target NAME_fuzzer, built from
# fuzz/NAME_fuzzer.cpp, whose inputs are seeded from fuzz/regression/CORPUS and replayed from it
# by the tests; the targets that read PCG files share the corpus "dump", and "documents" stands
# for the JSON documents of that corpus, which run_fuzzers.sh and the tests make first.
set(PCGDUMP_FUZZ_TARGETS
  report:dump  # the report
  json:dump    # the JSON document
  page:dump    # the page
  diff:dump    # the comparison, against a fixed file and against the input with a byte changed
  vocab:vocab  # the label library's routines
  revert:documents  # pcgdump -r on the input as a JSON document
)
# The catalogue of the input, into a database in memory, where the build has the catalogue.
if(PCGDUMP_CATALOG)
  list(APPEND PCGDUMP_FUZZ_TARGETS catalog:dump)
endif()
