// placeholder until the demo flow lands
void ProgramEntry() {}
