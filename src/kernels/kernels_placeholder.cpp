// Kernels are added beside this file.
