// Stand-ins for the platform facilities live in this library.
