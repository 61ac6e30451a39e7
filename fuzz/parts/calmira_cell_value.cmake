# The text typed into a "Dec Value" cell of Calmira's editor.
vrdn_add_fuzz_harness(calmira_cell_value CalmiraCellValueHarness.cpp calmira_core)
