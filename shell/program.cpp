// program.cpp: the tarnel executable.
//
// The program is assembled from libraries: main() of the layer
// (tarnel_main) starts the window system, registers the resources and calls
// WinMain of tarnel_shell; the other app libraries, the data queue library
// and the layer itself follow.
