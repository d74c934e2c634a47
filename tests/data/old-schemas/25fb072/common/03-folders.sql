-- The folder tables of the basic-data kinds: one shape for all.
@folder_table ECustFolder
@folder_table EProviderFolder
@folder_table EWareFolder Frequency ${INT} DEFAULT 0
@folder_table EModel_Folder
@folder_table ELinkMan_Folder
@folder_table EDepartmentFolder
@folder_table EIncomeHeardingFolder
@folder_table EChargeHeadingFolder
@folder_table ERefOrganFolder
