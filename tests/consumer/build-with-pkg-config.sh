c++ -std=c++20 labels.cpp $(pkg-config --cflags --libs pcgdump-vocab) -o labels
